/*
 * Parses the text form of a .x file into XFileData by recursive descent. ParseXFile checks the
 * 16-byte header and gives the rest to XFileReader, which pulls tokens from XLexer one at a time
 * and has one reading method per kind of object. A method that reads an object consumes it up to
 * and including its closing brace, so its caller goes on with the next sibling. Objects of other
 * kinds are skipped by counting braces. The first failure records its reason, false travels up
 * through the callers, and ParseXFile then empties the output.
 */
#include "platform/gfx/XFileParser.h"

#include <charconv>
#include <cstring>
#include <map>
#include <string_view>

namespace gfx {
namespace {

// End also stands for text that cannot be split into tokens; XLexer::Bad tells the two apart.
enum class XTokenKind { End, Name, Number, String, Open, Close, Guid };

// The text is a view into the caller's buffer, so the reader copies into a std::string whatever it
// keeps.
struct XToken {
    XTokenKind kind = XTokenKind::End;
    std::string_view text;
};

// Splits the body of a text .x file into tokens; commas, semicolons, white space and
// comments only separate them.
class XLexer {
public:
    explicit XLexer(std::string_view body) : s_(body) {}

    // Lexes at most once per token: the result stays in next_ until Next takes it, so repeated
    // peeks do not move on.
    XToken Peek()
    {
        if (!peeked_) {
            next_ = Lex();
            peeked_ = true;
        }
        return next_;
    }
    XToken Next()
    {
        XToken t = Peek();
        peeked_ = false;
        return t;
    }
    // Once set it stays set. The lexer also jumps to the end of the text, so every later token is
    // End and the reading methods stop without asking for this flag themselves.
    bool Bad() const { return bad_; }
    // Tokens left at most (a bound for counts read from the file).
    size_t RemainingBytes() const { return s_.size() - pos_; }

private:
    static bool IsSeparator(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' || c == '\f' || c == '\v';
    }
    // Characters that can be part of a name or number. A '/' ends a word, so a comment directly
    // after a name is still seen as a comment.
    static bool IsWordChar(char c)
    {
        return !IsSeparator(c) && c != '{' && c != '}' && c != '"' && c != '<' && c != '>' && c != '/' && c != '#'
               && c != '\0';
    }

    XToken Lex()
    {
        for (;;) {
            while (pos_ < s_.size() && IsSeparator(s_[pos_]))
                ++pos_;
            if (pos_ >= s_.size())
                return {};
            const char c = s_[pos_];
            // A single '/' is not a comment; it falls through to the stray character case below.
            if (c == '#' || (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/')) {
                while (pos_ < s_.size() && s_[pos_] != '\n')
                    ++pos_;
                continue;
            }
            break;
        }
        const size_t start = pos_;
        const char c = s_[pos_];
        if (c == '{' || c == '}') {
            ++pos_;
            return {c == '{' ? XTokenKind::Open : XTokenKind::Close, s_.substr(start, 1)};
        }
        if (c == '"') {
            // There are no escapes: the next quote ends the string and backslashes are kept as
            // they are. The view leaves out the quotes, while a Guid token keeps its angle
            // brackets.
            const size_t end = s_.find('"', pos_ + 1);
            if (end == std::string_view::npos) {
                bad_ = true;
                pos_ = s_.size();
                return {};
            }
            pos_ = end + 1;
            return {XTokenKind::String, s_.substr(start + 1, end - start - 1)};
        }
        if (c == '<') {
            const size_t end = s_.find('>', pos_ + 1);
            if (end == std::string_view::npos) {
                bad_ = true;
                pos_ = s_.size();
                return {};
            }
            pos_ = end + 1;
            return {XTokenKind::Guid, s_.substr(start, end + 1 - start)};
        }
        while (pos_ < s_.size() && IsWordChar(s_[pos_]))
            ++pos_;
        // Nothing was consumed, so without this the lexer would return empty tokens at the same
        // place for ever.
        if (pos_ == start) { // a stray '/', '>' or NUL
            bad_ = true;
            pos_ = s_.size();
            return {};
        }
        const std::string_view word = s_.substr(start, pos_ - start);
        // Only the first character decides, so a name such as "2ndWheel" comes out as a Number.
        // OpenObject accepts a Number as an object's name for this reason.
        const bool number = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
        return {number ? XTokenKind::Number : XTokenKind::Name, word};
    }

    std::string_view s_;
    size_t pos_ = 0;
    XToken next_;
    bool peeked_ = false;
    bool bad_ = false;
};

// Holds the state of one parse: the lexer's position, where to write the error, and the top-level
// materials read so far. Each method returns false on failure, and callers pass that on at once
// without trying to recover.
class XFileReader {
public:
    XFileReader(std::string_view body, std::string* error) : lex_(body), error_(error) {}

    bool Read(XFileData* out)
    {
        for (;;) {
            const XToken t = lex_.Next();
            if (t.kind == XTokenKind::End)
                break;
            if (t.kind != XTokenKind::Name)
                return Fail("unexpected token '" + std::string(t.text) + "' at the top level");
            // Templates describe object layouts. The layouts read here are fixed in the code, so
            // the descriptions are passed over.
            if (t.text == "template") {
                if (!SkipNamedBlock())
                    return false;
            } else if (t.text == "Frame") {
                auto frame = std::make_unique<XFrameData>();
                if (!ReadFrame(*frame, 1))
                    return false;
                out->root.children.push_back(std::move(frame));
            } else if (t.text == "Mesh") {
                XMeshData mesh;
                if (!ReadMesh(mesh, 1))
                    return false;
                out->root.meshes.push_back(std::move(mesh));
            } else if (t.text == "Material") {
                std::string name;
                if (!OpenObject(&name))
                    return false;
                XMaterialData m;
                if (!ReadMaterialBody(m))
                    return false;
                // Kept for references from material lists, which look the name up while they are
                // read; a material must therefore come before the mesh that refers to it. A later
                // material of the same name replaces the earlier one.
                namedMaterials_[name] = m;
            } else if (t.text == "AnimationSet") {
                XAnimationSetData set;
                if (!ReadAnimationSet(set))
                    return false;
                out->animationSets.push_back(std::move(set));
            } else if (!SkipNamedBlock()) {
                return false;
            }
        }
        // A bad character at the top level looks like a normal end of file to the loop above, so
        // it has to be told apart here.
        if (lex_.Bad())
            return Fail("unterminated string or bad character");
        return true;
    }

private:
    bool Unexpected(const XToken& t, const std::string& where)
    {
        return Fail(t.kind == XTokenKind::End ? std::string("unexpected end of file")
                                              : "unexpected token '" + std::string(t.text) + "' in " + where);
    }
    bool Fail(const std::string& why)
    {
        // Only the first reason is kept, as it comes from the place closest to the trouble.
        // Returning false lets callers write "return Fail(...)".
        if (error_ && error_->empty())
            *error_ = why;
        return false;
    }

    // [name] '{' [guid]
    bool OpenObject(std::string* name)
    {
        XToken t = lex_.Next();
        if (t.kind == XTokenKind::Name || t.kind == XTokenKind::Number) {
            if (name)
                *name = std::string(t.text);
            t = lex_.Next();
        }
        if (t.kind != XTokenKind::Open)
            return Fail("'{' expected");
        // Peeked at rather than taken, because without a Guid this token is already the object's
        // first value.
        if (lex_.Peek().kind == XTokenKind::Guid)
            lex_.Next();
        return true;
    }

    // Skips the rest of an object whose '{' has been read.
    bool SkipRest()
    {
        // Starts at 1 for the brace already read: for "a { b } }" it goes 2, 1, 0. Braces inside
        // quoted strings do not count, since the lexer returns those as String tokens. Counting
        // also needs no recursion, however deep the skipped object is.
        size_t depth = 1;
        while (depth > 0) {
            const XToken t = lex_.Next();
            if (t.kind == XTokenKind::End)
                return Fail("unexpected end of file");
            if (t.kind == XTokenKind::Open)
                ++depth;
            else if (t.kind == XTokenKind::Close)
                --depth;
        }
        return true;
    }
    bool SkipNamedBlock() { return OpenObject(nullptr) && SkipRest(); }

    bool ReadUInt(uint32_t* v)
    {
        const XToken t = lex_.Next();
        if (t.kind != XTokenKind::Number)
            return Fail(t.kind == XTokenKind::End ? "unexpected end of file" : "number expected");
        uint32_t value = 0;
        const auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), value);
        // The whole token must be used up: "12.5" stops at the point and is refused, as is "-1",
        // because from_chars takes no sign for an unsigned type.
        if (r.ec != std::errc() || r.ptr != t.text.data() + t.text.size())
            return Fail("bad whole number '" + std::string(t.text) + "'");
        *v = value;
        return true;
    }
    bool ReadFloat(float* v)
    {
        const XToken t = lex_.Next();
        if (t.kind != XTokenKind::Number)
            return Fail(t.kind == XTokenKind::End ? "unexpected end of file" : "number expected");
        const char* b = t.text.data();
        const char* e = b + t.text.size();
        // from_chars does not accept a leading plus sign.
        if (b != e && *b == '+')
            ++b;
        float value = 0;
        const auto r = std::from_chars(b, e, value);
        // The comparison of value with itself refuses NaN, and the bounds refuse infinity: "-nan"
        // and "-inf" start with '-', so they do get here as Number tokens.
        if (r.ec != std::errc() || r.ptr != e || !(value == value) || value > 3.0e38f || value < -3.0e38f)
            return Fail("bad number '" + std::string(t.text) + "'");
        *v = value;
        return true;
    }
    // A count that cannot exceed what the rest of the file could hold.
    bool ReadCount(uint32_t* v, uint32_t limit, size_t bytesPerItem, const char* what)
    {
        if (!ReadUInt(v))
            return false;
        // Checked before the caller sizes its arrays, so a huge count in a short file does not
        // cause a huge allocation. bytesPerItem is the least text an item takes; one item is
        // allowed on top because the last may lack its separators. With 500 bytes left, 1000 items
        // of 6 bytes need 6000 against 506 and are refused.
        if (*v > limit || size_t(*v) * bytesPerItem > lex_.RemainingBytes() + bytesPerItem)
            return Fail(std::string("too many ") + what + " (" + std::to_string(*v) + ")");
        return true;
    }
    bool ReadVector(D3DXVECTOR3* v) { return ReadFloat(&v->x) && ReadFloat(&v->y) && ReadFloat(&v->z); }
    bool ExpectClose()
    {
        const XToken t = lex_.Next();
        if (t.kind != XTokenKind::Close)
            return Fail(t.kind == XTokenKind::End ? "unexpected end of file" : "'}' expected");
        return true;
    }

    bool ReadFrame(XFrameData& frame, int depth)
    {
        // Bounds the recursion, and with it the stack used, by a limit instead of by the file's
        // nesting.
        if (depth > kXFileMaxDepth)
            return Fail("frames nested too deeply");
        if (!OpenObject(&frame.name))
            return false;
        for (;;) {
            const XToken t = lex_.Next();
            if (t.kind == XTokenKind::Close)
                return true;
            // The name inside is not used here, so the reference is skipped whole.
            if (t.kind == XTokenKind::Open) { // a reference
                if (!SkipRest())
                    return false;
                continue;
            }
            if (t.kind != XTokenKind::Name)
                return Unexpected(t, "frame '" + frame.name + "'");
            if (t.text == "FrameTransformMatrix") {
                if (!OpenObject(nullptr))
                    return false;
                // The sixteen numbers fill the matrix row by row: number 7, counted from 0, goes
                // to m[1][3].
                for (int i = 0; i < 16; ++i)
                    if (!ReadFloat(&frame.transform.m[i / 4][i % 4]))
                        return false;
                if (!ExpectClose())
                    return false;
            } else if (t.text == "Frame") {
                auto child = std::make_unique<XFrameData>();
                if (!ReadFrame(*child, depth + 1))
                    return false;
                frame.children.push_back(std::move(child));
            } else if (t.text == "Mesh") {
                XMeshData mesh;
                // The mesh counts as one level below its frame, so both share a single depth
                // limit.
                if (!ReadMesh(mesh, depth + 1))
                    return false;
                frame.meshes.push_back(std::move(mesh));
            } else if (!SkipNamedBlock()) {
                return false;
            }
        }
    }

    // nFaces; then each face: n; i0, ..., in-1 (n >= 3, each < vertexCount).
    bool ReadFaceList(uint32_t vertexCount, std::vector<uint32_t>* starts, std::vector<uint32_t>* corners,
                      const char* what)
    {
        uint32_t faces = 0;
        // The shortest face, "3,0,1,2,", takes 8 bytes.
        if (!ReadCount(&faces, kXFileMaxFaces, 8, what))
            return false;
        starts->reserve(size_t(faces) + 1);
        for (uint32_t f = 0; f < faces; ++f) {
            uint32_t n = 0;
            if (!ReadUInt(&n))
                return false;
            // Fewer than three corners would give no triangle when ReadMesh splits the faces.
            if (n < 3 || n > kXFileMaxCorners)
                return Fail(std::string(what) + " " + std::to_string(f) + " has " + std::to_string(n) + " corners");
            starts->push_back(uint32_t(corners->size()));
            for (uint32_t k = 0; k < n; ++k) {
                uint32_t index = 0;
                if (!ReadUInt(&index))
                    return false;
                // Checked here once, so the indices in corners can be used on the vertex or normal
                // array later without another check.
                if (index >= vertexCount)
                    return Fail(std::string(what) + " " + std::to_string(f) + " index " + std::to_string(index)
                                + " out of range");
                corners->push_back(index);
            }
        }
        // The extra entry closes the last face, so face f covers corners starts[f] up to starts[f
        // + 1]. A triangle followed by a quad gives starts 0, 3, 7. With no faces the list still
        // holds the single entry 0.
        starts->push_back(uint32_t(corners->size()));
        return true;
    }

    bool ReadMesh(XMeshData& mesh, int depth)
    {
        if (depth > kXFileMaxDepth)
            return Fail("mesh nested too deeply");
        if (!OpenObject(&mesh.name))
            return false;
        uint32_t vertices = 0;
        // Vertices and faces are unnamed values at the head of the object and must be read in this
        // order before its named children. Six bytes is the shortest vertex, "0,0,0,".
        if (!ReadCount(&vertices, kXFileMaxVertices, 6, "vertices"))
            return false;
        mesh.positions.resize(vertices);
        for (auto& p : mesh.positions)
            if (!ReadVector(&p))
                return false;
        std::vector<uint32_t> starts, corners;
        if (!ReadFaceList(vertices, &starts, &corners, "face"))
            return false;
        // Does not wrap below zero, because ReadFaceList has put at least one entry in starts.
        const uint32_t faces = uint32_t(starts.size() - 1);
        // Faces start with material 0, which stays valid if no material list follows: the mesh is
        // then given one default material.
        std::vector<uint32_t> faceMaterial(faces, 0);
        bool haveMaterials = false;
        for (;;) {
            const XToken t = lex_.Next();
            if (t.kind == XTokenKind::Close)
                break;
            if (t.kind == XTokenKind::Open) {
                if (!SkipRest())
                    return false;
                continue;
            }
            if (t.kind != XTokenKind::Name)
                return Unexpected(t, "mesh '" + mesh.name + "'");
            if (t.text == "MeshNormals") {
                if (!ReadNormals(mesh, starts, corners))
                    return false;
            } else if (t.text == "MeshTextureCoords") {
                if (!OpenObject(nullptr))
                    return false;
                uint32_t n = 0;
                if (!ReadCount(&n, kXFileMaxVertices, 4, "texture coordinates"))
                    return false;
                // Texture coordinates are matched to positions by index alone, so the counts have
                // to be equal.
                if (n != vertices)
                    return Fail("texture coordinate count " + std::to_string(n) + " differs from the vertex count");
                mesh.texCoords.resize(n);
                for (auto& uv : mesh.texCoords)
                    if (!ReadFloat(&uv.x) || !ReadFloat(&uv.y))
                        return false;
                if (!ExpectClose())
                    return false;
            } else if (t.text == "MeshVertexColors") {
                if (!ReadVertexColours(mesh))
                    return false;
            } else if (t.text == "MeshMaterialList") {
                if (!ReadMaterialList(mesh, &faceMaterial, depth + 1))
                    return false;
                haveMaterials = true;
            } else if (!SkipNamedBlock()) {
                return false;
            }
        }
        if (!haveMaterials)
            mesh.materials.assign(1, XMaterialData{});
        // Splits each face into a fan around its first corner, so corners 5, 6, 7, 8 become 5 6 7
        // and 5 7 8. This waits until all children are read because the material list that fills
        // faceMaterial may stand anywhere among them. Each triangle takes a copy of its face's
        // material, which keeps triangleMaterial at one entry per three indices.
        for (uint32_t f = 0; f < faces; ++f)
            for (uint32_t k = starts[f] + 1; k + 1 < starts[f + 1]; ++k) {
                mesh.triangles.push_back(corners[starts[f]]);
                mesh.triangles.push_back(corners[k]);
                mesh.triangles.push_back(corners[k + 1]);
                mesh.triangleMaterial.push_back(faceMaterial[f]);
            }
        return true;
    }

    // The file indexes normals separately from positions, while XMeshData holds one normal per
    // position. The two face lists are walked side by side to carry each corner's normal over to
    // its vertex.
    bool ReadNormals(XMeshData& mesh, const std::vector<uint32_t>& starts, const std::vector<uint32_t>& corners)
    {
        if (!OpenObject(nullptr))
            return false;
        uint32_t n = 0;
        if (!ReadCount(&n, kXFileMaxVertices, 6, "normals"))
            return false;
        std::vector<D3DXVECTOR3> normals(n);
        for (auto& v : normals)
            if (!ReadVector(&v))
                return false;
        std::vector<uint32_t> nStarts, nCorners;
        if (!ReadFaceList(n, &nStarts, &nCorners, "normal face"))
            return false;
        if (nStarts.size() != starts.size())
            return Fail("normal face count differs from the face count");
        // Vertices that no face uses keep a zero normal. Where faces give the same vertex
        // different normals, the last one read stays.
        mesh.normals.assign(mesh.positions.size(), D3DXVECTOR3(0, 0, 0));
        for (size_t f = 0; f + 1 < starts.size(); ++f) {
            // The loop below uses one k for both lists, so a differing count would read into the
            // next face's corners.
            if (nStarts[f + 1] - nStarts[f] != starts[f + 1] - starts[f])
                return Fail("normal face " + std::to_string(f) + " has another corner count");
            for (uint32_t k = 0; k < starts[f + 1] - starts[f]; ++k)
                mesh.normals[corners[starts[f] + k]] = normals[nCorners[nStarts[f] + k]];
        }
        return ExpectClose();
    }

    static uint32_t ToByte(float v)
    {
        const float c = v < 0 ? 0 : (v > 1 ? 1 : v);
        // Adding a half rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.
        return uint32_t(c * 255.0f + 0.5f);
    }

    bool ReadVertexColours(XMeshData& mesh)
    {
        if (!OpenObject(nullptr))
            return false;
        uint32_t n = 0;
        if (!ReadCount(&n, kXFileMaxVertices, 10, "vertex colours"))
            return false;
        // Entries name their vertex by index and need not cover them all; a vertex left out stays
        // opaque white, and one named twice takes the later colour.
        mesh.colours.assign(mesh.positions.size(), 0xFFFFFFFFu);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t index = 0;
            float c[4];
            if (!ReadUInt(&index) || !ReadFloat(&c[0]) || !ReadFloat(&c[1]) || !ReadFloat(&c[2]) || !ReadFloat(&c[3]))
                return false;
            if (index >= mesh.positions.size())
                return Fail("vertex colour index " + std::to_string(index) + " out of range");
            // The file gives red, green, blue, alpha, and the packed value has alpha on top: 1, 0,
            // 0, 1 becomes 0xFFFF0000.
            mesh.colours[index] = ToByte(c[3]) << 24 | ToByte(c[0]) << 16 | ToByte(c[1]) << 8 | ToByte(c[2]);
        }
        return ExpectClose();
    }

    // Expects the opening brace to be read already, because the callers treat the object's name
    // differently: Read stores the material under it, ReadMaterialList ignores it. The closing
    // brace is consumed here.
    bool ReadMaterialBody(XMaterialData& m)
    {
        // The numbers are unnamed, so only this order tells diffuse, power, specular and emissive
        // apart.
        for (float& c : m.diffuse)
            if (!ReadFloat(&c))
                return false;
        if (!ReadFloat(&m.power))
            return false;
        for (float& c : m.specular)
            if (!ReadFloat(&c))
                return false;
        for (float& c : m.emissive)
            if (!ReadFloat(&c))
                return false;
        for (;;) {
            const XToken t = lex_.Next();
            if (t.kind == XTokenKind::Close)
                return true;
            if (t.kind == XTokenKind::Name && (t.text == "TextureFilename" || t.text == "TextureFileName")) {
                if (!OpenObject(nullptr))
                    return false;
                const XToken name = lex_.Next();
                if (name.kind != XTokenKind::String)
                    return Fail("texture file name expected");
                m.textureFile = std::string(name.text);
                if (!ExpectClose())
                    return false;
            } else if (t.kind == XTokenKind::Open) {
                if (!SkipRest())
                    return false;
            } else if (t.kind == XTokenKind::Name) {
                if (!SkipNamedBlock())
                    return false;
            } else {
                return Unexpected(t, "material");
            }
        }
    }

    bool ReadMaterialList(XMeshData& mesh, std::vector<uint32_t>* faceMaterial, int depth)
    {
        if (depth > kXFileMaxDepth)
            return Fail("material list nested too deeply");
        if (!OpenObject(nullptr))
            return false;
        uint32_t count = 0, indexed = 0;
        if (!ReadUInt(&count))
            return false;
        // At least one material is needed, as every face refers to one even when the list names no
        // faces.
        if (count == 0 || count > kXFileMaxMaterials)
            return Fail("material count " + std::to_string(count) + " out of range");
        if (!ReadUInt(&indexed))
            return false;
        if (indexed > faceMaterial->size())
            return Fail("material list names " + std::to_string(indexed) + " faces of "
                        + std::to_string(faceMaterial->size()));
        // The list may be shorter than the face count. With 5 faces and entries 0, 2 the faces end
        // up as 0, 2, 2, 2, 2; with no entries they keep the value they had.
        for (uint32_t f = 0; f < indexed; ++f) {
            uint32_t m = 0;
            if (!ReadUInt(&m))
                return false;
            if (m >= count)
                return Fail("face material " + std::to_string(m) + " out of range");
            (*faceMaterial)[f] = m;
        }
        // Faces beyond the list take its last entry.
        for (size_t f = indexed; indexed > 0 && f < faceMaterial->size(); ++f)
            (*faceMaterial)[f] = (*faceMaterial)[indexed - 1];
        for (;;) {
            const XToken t = lex_.Next();
            if (t.kind == XTokenKind::Close)
                break;
            if (t.kind == XTokenKind::Open) { // { MaterialName }
                const XToken name = lex_.Next();
                if (name.kind != XTokenKind::Name || !ExpectClose())
                    return Fail("bad material reference");
                const auto it = namedMaterials_.find(std::string(name.text));
                if (it == namedMaterials_.end())
                    return Fail("unknown material '" + std::string(name.text) + "'");
                // A copy, so each mesh owns its materials even when several refer to the same
                // name.
                mesh.materials.push_back(it->second);
            } else if (t.kind == XTokenKind::Name && t.text == "Material") {
                XMaterialData m;
                if (!OpenObject(nullptr) || !ReadMaterialBody(m))
                    return false;
                mesh.materials.push_back(m);
            } else if (t.kind == XTokenKind::Name) {
                if (!SkipNamedBlock())
                    return false;
            } else {
                return Unexpected(t, "material list");
            }
            // Tested after each child so that the list stops growing as soon as it passes its
            // stated count.
            if (mesh.materials.size() > count)
                return Fail("more materials than the list's count");
        }
        // Face entries were checked against count, not against the materials read. Only an exact
        // match makes each of them a valid index into mesh.materials.
        if (mesh.materials.size() != count)
            return Fail("material list has " + std::to_string(mesh.materials.size()) + " of "
                        + std::to_string(count) + " materials");
        return true;
    }

    bool ReadAnimationSet(XAnimationSetData& set)
    {
        if (!OpenObject(&set.name))
            return false;
        for (;;) {
            const XToken t = lex_.Next();
            if (t.kind == XTokenKind::Close)
                return true;
            if (t.kind == XTokenKind::Name && t.text == "Animation") {
                XAnimationData animation;
                if (!ReadAnimation(animation))
                    return false;
                set.animations.push_back(std::move(animation));
            } else if (t.kind == XTokenKind::Name) {
                if (!SkipNamedBlock())
                    return false;
            } else if (t.kind == XTokenKind::Open) {
                if (!SkipRest())
                    return false;
            } else {
                return Unexpected(t, "animation set");
            }
        }
    }

    bool ReadAnimation(XAnimationData& animation)
    {
        if (!OpenObject(nullptr))
            return false;
        for (;;) {
            const XToken t = lex_.Next();
            if (t.kind == XTokenKind::Close)
                return true;
            if (t.kind == XTokenKind::Open) { // { FrameName }
                const XToken name = lex_.Next();
                if (name.kind != XTokenKind::Name || !ExpectClose())
                    return Fail("bad frame reference in animation");
                // Only the name is stored and it is not looked up, so an animation may come before
                // its frame in the file. A second reference replaces the first.
                animation.frameName = std::string(name.text);
            } else if (t.kind == XTokenKind::Name && t.text == "AnimationKey") {
                XAnimationKeyData key;
                if (!ReadAnimationKey(key))
                    return false;
                animation.keys.push_back(std::move(key));
            } else if (t.kind == XTokenKind::Name) {
                if (!SkipNamedBlock())
                    return false;
            } else {
                return Unexpected(t, "animation");
            }
        }
    }

    bool ReadAnimationKey(XAnimationKeyData& key)
    {
        if (!OpenObject(nullptr) || !ReadUInt(&key.type))
            return false;
        // The type decides how many values each key has, so it must be known before the count can
        // be bounded or the arrays sized.
        const uint32_t width = XAnimationKeyWidth(key.type);
        if (width == 0)
            return Fail("animation key type " + std::to_string(key.type) + " unknown");
        uint32_t n = 0;
        // Each key has a time, a value count and width values, each at least a digit and a
        // separator: for type 1 that is 2 * (3 + 2) = 10 bytes.
        if (!ReadCount(&n, kXFileMaxVertices, 2 * (width + 2), "animation keys"))
            return false;
        key.times.resize(n);
        // Values lie flat, key after key: with a width of 4, key 2 occupies values 8 to 11.
        key.values.resize(size_t(n) * width);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t values = 0;
            if (!ReadUInt(&key.times[i]) || !ReadUInt(&values))
                return false;
            // The file repeats the value count in every key; another number would put all later
            // reads out of step.
            if (values != width)
                return Fail("animation key of type " + std::to_string(key.type) + " with "
                            + std::to_string(values) + " values");
            for (uint32_t k = 0; k < width; ++k)
                if (!ReadFloat(&key.values[size_t(i) * width + k]))
                    return false;
            // Equal times are accepted; only a step back is refused, so key.times is sorted on
            // success.
            if (i > 0 && key.times[i] < key.times[i - 1])
                return Fail("animation key times go backwards");
        }
        return ExpectClose();
    }

    XLexer lex_;
    // Not owned, and must outlive the reader; Fail also copes with null.
    std::string* error_;
    std::map<std::string, XMaterialData> namedMaterials_;
};

} // namespace

// In .x files type 0 is a rotation quaternion, 1 a scale, 2 a position and 4 a whole 4x4 matrix.
// The result 0 marks any other type, 3 included, and ReadAnimationKey turns it into an error.
uint32_t XAnimationKeyWidth(uint32_t type)
{
    switch (type) {
    case 0: return 4;
    case 1: return 3;
    case 2: return 3;
    case 4: return 16;
    default: return 0;
    }
}

bool ParseXFile(const void* data, size_t size, XFileData* out, std::string* error)
{
    std::string local;
    // Stands in for a null error, so the code below can write its reason without testing for null
    // each time.
    std::string* why = error ? error : &local;
    // Has to be empty before parsing, because Fail writes only into an empty string and an old
    // message would hide the new one.
    why->clear();
    *out = XFileData{};
    const auto* bytes = static_cast<const char*>(data);
    // The size test comes before any byte is read and covers the whole header: the magic, the
    // version, the format at byte 8 and the float size, four bytes each.
    if (!bytes || size < 16 || std::memcmp(bytes, "xof ", 4) != 0) {
        *why = "not a .x file";
        return false;
    }
    // The format field is padded to four characters, hence the space in "txt " and "bin ".
    const std::string_view format(bytes + 8, 4);
    if (format == "bin " || format == "tzip" || format == "bzip") {
        *why = "binary or compressed .x files are not supported";
        return false;
    }
    if (format != "txt ") {
        *why = "unknown .x format '" + std::string(format) + "'";
        return false;
    }
    XFileReader reader(std::string_view(bytes + 16, size - 16), why);
    // Objects read before the failure are already in the output, so it is emptied again; the
    // caller gets a complete result or none.
    if (!reader.Read(out)) {
        *out = XFileData{};
        return false;
    }
    return true;
}

} // namespace gfx
