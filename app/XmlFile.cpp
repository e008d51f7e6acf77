/*
 * Loads XML from memory, the file manager or host files into libxml2 trees, and writes trees back.
 * The loaders end in XmlParseBuffer, which tells gzip, zlib and plain text apart and feeds the
 * bytes piece by piece to a BoundedParser. That parser puts its own callbacks before libxml2's
 * tree builder, so a document past the limits on nodes, depth or bytes is stopped while it is
 * being read. Library set-up and clean-up share one mutex, and the parse observer has another.
 */
#include "app/AtomicFile.h"
#include "app/FileManager.h"
#include "app/GameException.h"
#include "app/HostPath.h"
#include "app/Log.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zlib.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

constexpr size_t kChunk = 4095;
// Pieces let the parser stop early in a large document, and keep each size within the int that
// xmlParseChunk takes.
constexpr size_t kPlainPiece = 64u << 10;
// Text nodes of mere blanks are dropped, so saving can indent afresh, and nothing is fetched over
// the network.
constexpr int kParseOptions = XML_PARSE_NOBLANKS | XML_PARSE_NONET;

void SilentXmlError(void*, const char*, ...) {}
void SilentStructuredError(void*, xmlErrorPtr) {}

// libxml2 would print errors to stderr by default. It keeps these handlers per thread, so they are
// set before each parse rather than once.
void QuietParser()
{
    xmlSetGenericErrorFunc(nullptr, SilentXmlError);
    xmlSetStructuredErrorFunc(nullptr, SilentStructuredError);
}

bool IsGzip(const uint8_t* data, size_t size)
{
    return size >= 2 && data[0] == 0x1F && data[1] == 0x8B;
}

// The low half of the first byte is 8 for deflate, the high half gives the window size, and both
// bytes as one number must divide by 31: 78 9C is 30876, or 31 times 996.
bool IsZlib(const uint8_t* data, size_t size)
{
    return size >= 2 && (data[0] & 0x0F) == 8 && (data[0] >> 4) <= 7 && ((data[0] << 8) | data[1]) % 31 == 0;
}

// What a document has spent of its bounds. The tree builder's callbacks are wrapped: each
// counts what it is about to add (an attribute counts twice, for its value's text node) and
// the parser is stopped at the first bound passed, before the node is made.
struct ParseBudget {
    // The parser's own handlers, copied before the wrappers take their places; the wrappers pass
    // accepted calls on to them.
    xmlSAXHandler tree{};
    uint64_t nodes = 0;
    // Elements open at the moment.
    int depth = 0;
    std::string problem; // set when a bound was passed
};

// Why a document was refused; `overBound` when it passed one of the bounds.
struct ParseOutcome {
    std::string problem;
    bool overBound = false;
};

// Works because the parser is created without user data, in which case libxml2 hands its own
// context to the callbacks. The BoundedParser constructor stores the budget in _private.
ParseBudget& BudgetOf(void* context)
{
    return *static_cast<ParseBudget*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// Keeps the first reason when several come up. Returns false so that Spend can pass the result
// straight on.
bool Refuse(void* context, std::string problem)
{
    ParseBudget& budget = BudgetOf(context);
    if (budget.problem.empty())
        budget.problem = std::move(problem);
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
    return false;
}

bool Spend(void* context, uint64_t nodes)
{
    ParseBudget& budget = BudgetOf(context);
    // After a refusal, callbacks that still arrive add nothing to the tree.
    if (!budget.problem.empty())
        return false;
    budget.nodes += nodes;
    if (budget.nodes > kXmlMaxNodes)
        return Refuse(context, "it holds more than " + std::to_string(kXmlMaxNodes) + " nodes");
    return true;
}

void StartElement(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
                  const xmlChar** namespaces, int attributeCount, int defaultedCount, const xmlChar** attributes)
{
    ParseBudget& budget = BudgetOf(context);
    // An element with one namespace and three attributes costs 1 + 1 + 6 = 8. The max calls keep a
    // negative count from turning into a huge unsigned one.
    if (!Spend(context, 1 + uint64_t(std::max(namespaceCount, 0)) + 2 * uint64_t(std::max(attributeCount, 0))))
        return;
    if (++budget.depth > kXmlMaxDepth) {
        Refuse(context, "it nests deeper than " + std::to_string(kXmlMaxDepth) + " levels");
        return;
    }
    budget.tree.startElementNs(context, name, prefix, uri, namespaceCount, namespaces, attributeCount, defaultedCount,
                               attributes);
}

void EndElement(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri)
{
    ParseBudget& budget = BudgetOf(context);
    // The refused start never reached the tree builder, so its end must not either, or the builder
    // would close an element it had not opened.
    if (!budget.problem.empty())
        return;
    --budget.depth;
    budget.tree.endElementNs(context, name, prefix, uri);
}

// The parser may deliver one long text in several calls, and each call is counted.
void Characters(void* context, const xmlChar* text, int length)
{
    if (Spend(context, 1))
        BudgetOf(context).tree.characters(context, text, length);
}

void CdataBlock(void* context, const xmlChar* text, int length)
{
    if (Spend(context, 1))
        BudgetOf(context).tree.cdataBlock(context, text, length);
}

void Comment(void* context, const xmlChar* text)
{
    if (Spend(context, 1))
        BudgetOf(context).tree.comment(context, text);
}

void ProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data)
{
    if (Spend(context, 1))
        BudgetOf(context).tree.processingInstruction(context, target, data);
}

void Reference(void* context, const xmlChar* name)
{
    if (Spend(context, 1))
        BudgetOf(context).tree.reference(context, name);
}

// Declared entities become nodes of the document's DTD, so they are paid for like content.
void EntityDecl(void* context, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                xmlChar* content)
{
    if (Spend(context, 1))
        BudgetOf(context).tree.entityDecl(context, name, type, publicId, systemId, content);
}

// A push parser whose tree building is held to the bounds; frees the context when it goes.
class BoundedParser {
public:
    explicit BoundedParser(const std::string& label)
        : context_(xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, label.c_str()))
    {
        if (!context_)
            return;
        // Options come before the copy of the handlers, since setting them can change the handler
        // table.
        xmlCtxtUseOptions(context_, kParseOptions);
        xmlSAXHandler* sax = context_->sax;
        budget_.tree = *sax;
        // The context now points into this object, which must therefore stay where it is; the
        // deleted copy operations see to that.
        context_->_private = &budget_;
        // A handler that is null stays null, so no wrapper can end up forwarding to a null
        // pointer.
        if (sax->startElementNs)
            sax->startElementNs = StartElement;
        if (sax->endElementNs)
            sax->endElementNs = EndElement;
        if (sax->characters)
            sax->characters = Characters;
        if (sax->cdataBlock)
            sax->cdataBlock = CdataBlock;
        if (sax->comment)
            sax->comment = Comment;
        if (sax->processingInstruction)
            sax->processingInstruction = ProcessingInstruction;
        if (sax->reference)
            sax->reference = Reference;
        if (sax->entityDecl)
            sax->entityDecl = EntityDecl;
    }
    ~BoundedParser()
    {
        // Freeing the context does not free its document, so a tree that Finish has not taken is
        // freed here first.
        if (context_) {
            if (context_->myDoc)
                xmlFreeDoc(context_->myDoc);
            xmlFreeParserCtxt(context_);
        }
    }
    BoundedParser(const BoundedParser&) = delete;
    BoundedParser& operator=(const BoundedParser&) = delete;

    bool Ready() const { return context_ != nullptr; }
    // False once the document is broken or past a bound.
    bool Feed(const void* bytes, size_t size)
    {
        // Counts bytes after inflating, so a small file that swells is held to the same limit as a
        // plain one.
        bytes_ += size;
        if (bytes_ > kXmlMaxDocumentBytes) {
            if (budget_.problem.empty())
                budget_.problem = "it is larger than " + std::to_string(kXmlMaxDocumentBytes) + " bytes";
            return false;
        }
        // inflate may return without output; that is no error, and the parser is not called.
        return size == 0 || xmlParseChunk(context_, static_cast<const char*>(bytes), static_cast<int>(size), 0) == 0;
    }
    // The document when it was whole, well formed and within the bounds; else null with
    // `problem` saying why.
    XmlDocument Finish(bool fed, ParseOutcome& outcome)
    {
        // The empty closing chunk tells the parser that the input is over, which is how a missing
        // end tag comes to light.
        if (fed && budget_.problem.empty())
            xmlParseChunk(context_, nullptr, 0, 1);
        // The tree changes owner before the checks: a refused one goes away with doc on return,
        // and the destructor finds nothing left to free.
        XmlDocument doc(context_->myDoc);
        context_->myDoc = nullptr;
        outcome.overBound = !budget_.problem.empty();
        outcome.problem = budget_.problem;
        if (!outcome.overBound && (!fed || !context_->wellFormed))
            outcome.problem = "it is not well-formed XML";
        if (!outcome.problem.empty())
            return nullptr;
        return doc;
    }

private:
    xmlParserCtxtPtr context_ = nullptr;
    ParseBudget budget_;
    uint64_t bytes_ = 0;
};

// Inflates into the bounded parser in chunks; null on a stream error or a refused document.
XmlDocument ParseInflated(const uint8_t* data, size_t size, int windowBits, const std::string& label,
                          ParseOutcome& outcome)
{
    BoundedParser parser(label);
    z_stream stream{};
    // With no parser the inflater is not started, so this early return has nothing to end.
    if (!parser.Ready() || inflateInit2(&stream, windowBits) != Z_OK) {
        outcome.problem = "it cannot be read";
        return nullptr;
    }
    unsigned char out[kChunk];
    bool failed = false;
    bool streamBroken = false;
    size_t offset = 0;
    bool ended = false;
    while (!failed && !ended) {
        // New input is given only when the last piece is used up. Pieces of at most 1 MiB fit
        // zlib's uInt count whatever the total size.
        if (stream.avail_in == 0) {
            // Input that runs out before the stream's end is not marked as a failure; Finish then
            // decides by whether the XML was complete.
            if (offset >= size)
                break;
            const size_t piece = std::min<size_t>(size - offset, 1u << 20);
            stream.next_in = const_cast<Bytef*>(data + offset);
            stream.avail_in = static_cast<uInt>(piece);
            offset += piece;
        }
        stream.next_out = out;
        stream.avail_out = kChunk;
        const int result = inflate(&stream, Z_NO_FLUSH);
        // No preset dictionary is supplied, so a stream that asks for one counts as broken.
        if (result == Z_STREAM_ERROR || result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_NEED_DICT) {
            failed = streamBroken = true;
            break;
        }
        if (!parser.Feed(out, kChunk - stream.avail_out))
            failed = true;
        // Only gzip input (31 is above 15) goes on to a further member; a zlib stream ends here
        // whatever follows it.
        if (result == Z_STREAM_END) {
            // Another gzip member may follow.
            if (windowBits > 15 && (stream.avail_in > 0 || offset < size))
                inflateReset(&stream);
            else
                ended = true;
        } else if (result == Z_BUF_ERROR && stream.avail_in == 0 && offset >= size) {
            break;
        }
    }
    inflateEnd(&stream);
    XmlDocument doc = parser.Finish(!failed, outcome);
    // Replaces the "not well-formed" text, which would only be a result of the broken stream, but
    // leaves a passed bound as the reason.
    if (streamBroken && !outcome.overBound)
        outcome.problem = "its compressed data is broken";
    return doc;
}

XmlDocument ParsePlain(const uint8_t* data, size_t size, const std::string& label, ParseOutcome& outcome)
{
    BoundedParser parser(label);
    if (!parser.Ready()) {
        outcome.problem = "it cannot be read";
        return nullptr;
    }
    bool fed = true;
    for (size_t offset = 0; fed && offset < size; offset += kPlainPiece)
        fed = parser.Feed(data + offset, std::min(kPlainPiece, size - offset));
    return parser.Finish(fed, outcome);
}

// A static inside a function is built on first use, so the mutex is ready even for calls made
// during static initialisation.
std::mutex& LibrarySetUp()
{
    static std::mutex setUp;
    return setUp;
}

} // namespace

void XmlReadyLibrary()
{
    const std::lock_guard<std::mutex> lock(LibrarySetUp());
    xmlInitParser(); // at once when it is set up
}

void XmlCleanupLibrary()
{
    const std::lock_guard<std::mutex> lock(LibrarySetUp());
    xmlCleanupParser();
}

namespace {

std::mutex g_parseObserverMutex;
std::function<void(const std::string&)> g_parseObserver;

void TellParseObserver(const std::string& label)
{
    std::lock_guard lock(g_parseObserverMutex);
    // Runs with the mutex held, so an observer must not parse a buffer or set an observer itself:
    // the lock is not recursive and the thread would wait for itself.
    if (g_parseObserver)
        g_parseObserver(label);
}

} // namespace

void SetXmlParseObserver(std::function<void(const std::string& label)> observer)
{
    std::lock_guard lock(g_parseObserverMutex);
    // An empty function turns the observing off.
    g_parseObserver = std::move(observer);
}

XmlDocument XmlParseBuffer(const void* data, size_t size, const std::string& label, std::string* problem)
{
    TellParseObserver(label);
    const auto* bytes = static_cast<const uint8_t*>(data);
    ParseOutcome outcome;
    XmlDocument doc;
    if (!bytes || size == 0) {
        outcome.problem = "it is empty";
    } else {
        XmlReadyLibrary();
        QuietParser();
        if (IsGzip(bytes, size)) {
            // 31 is the largest window, 15, plus 16, which makes zlib expect a gzip header; the
            // plain 15 further down expects a zlib one.
            doc = ParseInflated(bytes, size, 31, label, outcome);
            // The document remembers that it was compressed, so a libxml2 built with zlib support
            // compresses it again on saving.
            if (doc)
                xmlSetDocCompressMode(doc.get(), 9);
        } else {
            // Two bytes are weak evidence, so data that fails as zlib gets a second try as plain
            // text. A document over a bound does not, as its verdict stands.
            if (IsZlib(bytes, size))
                doc = ParseInflated(bytes, size, 15, label, outcome);
            if (!doc && !outcome.overBound)
                doc = ParsePlain(bytes, size, label, outcome);
        }
    }
    // Only a passed bound is logged here; other failures reach the caller through the null result
    // and the problem text.
    if (doc)
        outcome.problem.clear();
    else if (outcome.overBound)
        WriteLog("ERROR: [%s] refused: %s\n", label.c_str(), outcome.problem.c_str());
    if (problem)
        *problem = outcome.problem;
    return doc;
}

std::string XmlDocumentText(xmlDoc* doc)
{
    if (!doc)
        return {};
    xmlChar* text = nullptr;
    int size = 0;
    // Format 0 adds no indentation. libxml2 allocates the buffer, so it is copied and then given
    // back with xmlFree.
    xmlDocDumpFormatMemoryEnc(doc, &text, &size, "UTF-8", 0);
    std::string result = text && size > 0 ? std::string(reinterpret_cast<const char*>(text), size_t(size)) : std::string();
    xmlFree(text);
    return result;
}

XmlDocument XmlLoadFile(const std::string& name, std::string* problem)
{
    FileHandle handle = FileHandle::FromString(name);
    // A file that did not open counts as size 0 and is not read; the message below tells it from
    // an empty one.
    const uint64_t size = handle.IsOpen() ? handle.Size() : 0;
    const uint8_t* data = size ? handle.ReadAll() : nullptr;
    if (!data) {
        if (problem)
            *problem = handle.IsOpen() ? "it is empty" : "it cannot be opened";
        return nullptr;
    }
    return XmlParseBuffer(data, static_cast<size_t>(size), name, problem);
}

XmlDocument XmlLoadFileOrThrow(const std::string& name, const char* failure)
{
    XmlDocument doc = XmlLoadFile(name);
    // A document without a root element is refused too, so callers may use the root unchecked.
    if (!doc || !XmlRoot(doc.get()))
        throw GameException(failure);
    return doc;
}

XmlDocument XmlLoadUserFile(const std::string& name)
{
    // Names that could lead out of the root are turned away before any path is built. A null
    // result can also mean that the file was not found or did not parse.
    if (!IsConfinedRelativePath(name))
        return nullptr;
    const std::string root = IsUserFolderPath(name) ? GetUserRoot() : GetProgramFolder();
    const std::string path = ResolveHostPathNoCase(root, name);
    return path.empty() ? nullptr : XmlLoadHostFile(path);
}

XmlDocument XmlLoadHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields no bytes, which XmlParseBuffer answers with null.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return XmlParseBuffer(bytes.data(), bytes.size(), path);
}

XmlDocument XmlCopyDocument(xmlDoc* doc)
{
    // The 1 asks for a deep copy, with the whole tree below the document.
    return XmlDocument(doc ? xmlCopyDoc(doc, 1) : nullptr);
}

int XmlSaveFile(xmlDoc* doc, const std::string& name)
{
    if (!doc)
        return -1;
    const std::string path = HostPathForWrite(name);
    if (path.empty())
        return -1;
    int written = -1;
    // The tree is written to a temporary path, and a negative count makes the step report failure.
    // The byte count is returned only if the whole save went through.
    const bool saved = SaveFileAtomically(path, [&](const std::string& temporary) {
        written = xmlSaveFormatFile(temporary.c_str(), doc, 1);
        return written >= 0;
    });
    return saved ? written : -1;
}

int XmlSaveUserCopy(xmlDoc* doc, const std::string& name)
{
    if (!doc || !IsConfinedRelativePath(name)) {
        WriteLog("ERROR: refused file name outside the game folders [%s]\n", name.c_str());
        return -1;
    }
    // Goes under the user folder whatever the first component is, unlike XmlLoadUserFile, which
    // may choose the program folder.
    const std::filesystem::path path = std::filesystem::path(GetUserRoot()) / ToHostSeparators(name);
    std::error_code ignored;
    // The error can be ignored: if the folder is not there, the save below fails and returns -1.
    std::filesystem::create_directories(path.parent_path(), ignored);
    return xmlSaveFormatFile(path.string().c_str(), doc, 1);
}

bool XmlRehashFile(const std::string& name)
{
    // Indented output needs both settings, and blanks must be dropped before loading. They are
    // libxml2 globals and stay changed after the call.
    xmlIndentTreeOutput = 1;
    xmlKeepBlanksDefault(0);
    XmlDocument doc = XmlLoadFile(name);
    if (!doc) {
        WriteLog("XmlHash(): File not found\n");
        return false;
    }
    // The hash goes into the tree before the save, so the file written back under the same name
    // carries it.
    XmlSetHash(XmlRoot(doc.get()));
    return XmlSaveFile(doc.get(), name) >= 0;
}
