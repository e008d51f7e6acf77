/*
 * Finds, reads and writes nodes of a libxml tree, with lookups that accept a null node. Typed
 * reads locate their element or attribute through XmlGetChild or XmlGetAttr and then convert its
 * text. The XmlGetTag readers try a node, then a defaults node, and throw when both lack the tag,
 * while the XmlGetChild readers return a default or false. Returned nodes and attribute texts
 * belong to the document, so they are gone once its XmlDocument is destroyed or a write frees
 * them.
 */
#include "app/XmlUtil.h"

#include "app/GameException.h"
#include "app/Log.h"
#include "app/StringUtil.h"

#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* Name(const xmlNode* node)
{
    return reinterpret_cast<const char*>(node->name);
}

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

bool IsElementNamedNoCase(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && node->name && EqualsNoCase(Name(node), name);
}

// Depth-first over the node, its children and its following siblings.
template <typename Match>
xmlNode* Search(xmlNode* node, const Match& match)
{
    // Siblings are looped and only children recurse, so the call depth follows the nesting of the
    // tree and not its length. A match may lie outside the starting node's subtree, because its
    // following siblings are searched too.
    for (xmlNode* n = node; n; n = n->next) {
        if (match(n))
            return n;
        if (n->type == XML_ELEMENT_NODE)
            if (xmlNode* found = Search(n->children, match))
                return found;
    }
    return nullptr;
}

std::string FormatFloat(float value)
{
    // Room for any finite float: a sign, 39 digits, the point, 4 decimals and the terminator make
    // 46 characters. Smaller parts are rounded away, so 1.23456 is written as 1.2346.
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
    return text;
}

xmlNode* FindTag(xmlNode* node, const char* name, const char* secondName)
{
    if (!node)
        return nullptr;
    // Both names are tried in this node before the caller turns to the defaults, so a second name
    // here beats the first name there.
    if (xmlNode* found = XmlGetChild(node->children, name))
        return found;
    return secondName ? XmlGetChild(node->children, secondName) : nullptr;
}

} // namespace

void XmlDocDeleter::operator()(xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

xmlNode* XmlRoot(xmlDoc* doc)
{
    return doc ? xmlDocGetRootElement(doc) : nullptr;
}

// The chain holds text and comment nodes as well as elements; XmlName gives "" for those, which
// lets a walker pass over them.
xmlNode* XmlChildren(const xmlNode* node)
{
    return node ? node->children : nullptr;
}

xmlNode* XmlNext(const xmlNode* node)
{
    return node ? node->next : nullptr;
}

std::string XmlName(const xmlNode* node)
{
    return node && node->type == XML_ELEMENT_NODE && node->name ? Name(node) : "";
}

std::string XmlNodeText(const xmlNode* node)
{
    if (!node)
        return {};
    // Takes the first text or CDATA child and passes over comments and elements before it:
    // <a><!--x-->5</a> gives "5". Later text pieces are not joined on.
    for (const xmlNode* child = node->children; child; child = child->next)
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            return child->content ? reinterpret_cast<const char*>(child->content) : "";
    return {};
}

xmlNode* XmlGetChild(xmlNode* first, const char* name, int n)
{
    if (!name)
        return nullptr;
    // The count drops only on a full match, since it is the last test. With n = 2 the first match
    // leaves 1 and the second leaves 0 and is returned; an n of 0 or less behaves like 1.
    for (xmlNode* node = first; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE && node->name && std::strcmp(Name(node), name) == 0 && --n <= 0)
            return node;
    return nullptr;
}

xmlAttr* XmlGetAttr(const xmlNode* node, const char* name)
{
    if (!node || !name || node->type != XML_ELEMENT_NODE)
        return nullptr;
    for (xmlAttr* attr = node->properties; attr; attr = attr->next)
        if (attr->name && std::strcmp(reinterpret_cast<const char*>(attr->name), name) == 0)
            return attr;
    return nullptr;
}

const char* XmlGetAttrValue(const xmlNode* node, const char* name)
{
    const xmlAttr* attr = XmlGetAttr(node, name);
    if (!attr)
        return nullptr;
    // An attribute that is present but empty gives "", which keeps it distinct from the null of a
    // missing one.
    if (!attr->children || !attr->children->content)
        return "";
    return reinterpret_cast<const char*>(attr->children->content);
}

xmlNode* XmlFindNode(xmlNode* node, const char* name)
{
    if (!name)
        return nullptr;
    return Search(node, [&](const xmlNode* n) { return IsElementNamedNoCase(n, name); });
}

xmlNode* XmlFindNodeWithAttr(xmlNode* node, const char* name, const char* text)
{
    if (!name || !text)
        return nullptr;
    return Search(node, [&](const xmlNode* n) {
        // Compares the content of the first child node only. An element that starts with another
        // element has no content there and does not match.
        return IsElementNamedNoCase(n, name) && n->children && n->children->content &&
               EqualsNoCase(reinterpret_cast<const char*>(n->children->content), text);
    });
}

xmlNode* XmlFindNodeWithAttrValue(xmlNode* node, const char* name, const char* attribute, const char* value)
{
    if (!name || !attribute || !value)
        return nullptr;
    return Search(node, [&](const xmlNode* n) {
        if (!IsElementNamedNoCase(n, name))
            return false;
        // The element name and the value ignore case, but the attribute name must match exactly.
        const char* actual = XmlGetAttrValue(n, attribute);
        return EqualsNoCase(actual ? actual : "", value);
    });
}

xmlNode* XmlFindNodeHavingAttr(xmlNode* node, const char* attribute)
{
    if (!attribute)
        return nullptr;
    return Search(node, [&](const xmlNode* n) { return XmlGetAttr(n, attribute) != nullptr; });
}

xmlNode* XmlFindComment(xmlNode* node)
{
    return Search(node, [](const xmlNode* n) { return n->type == XML_COMMENT_NODE; });
}

xmlNode* XmlFindNodeFrom(xmlNode* node, const char* name, const xmlNode* skip)
{
    if (!name)
        return nullptr;
    xmlNode* cur = node;
    while (cur) {
        // To step through all matches, pass the last result as both node and skip. Only the
        // skipped node itself is passed over; its children are still visited.
        if (cur != skip && IsElementNamedNoCase(cur, name))
            return cur;
        if (cur->type == XML_ELEMENT_NODE && cur->children) {
            cur = cur->children;
            continue;
        }
        // Climbs past finished parents, which is how the walk leaves the starting subtree. A
        // parent that is not an element, such as the document, ends it.
        while (cur && !cur->next)
            cur = cur->parent && cur->parent->type == XML_ELEMENT_NODE ? cur->parent : nullptr;
        if (cur)
            cur = cur->next;
    }
    return nullptr;
}

std::string XmlGetTagText(xmlNode* node, const char* name, xmlNode* defaults, const char* secondName)
{
    xmlNode* found = FindTag(node, name, secondName);
    if (!found) {
        found = FindTag(defaults, name, secondName);
        // Only the presence of "required" on the defaults' element counts, not its value. It adds
        // a warning and the default is still used.
        if (found && XmlGetAttr(found, "required"))
            WriteLog("WARNING: Tag [%s] is required but not found. Using defaults\n", name);
    }
    if (!found)
        throw GameException(StringPrintf("The requested tag [%s] was not found in level and in defaults\n",
                                         name ? name : ""));
    return XmlNodeText(found);
}

std::string XmlGetTagString(xmlNode* node, const char* name, xmlNode* defaults, const char* secondName)
{
    return XmlGetTagText(node, name, defaults, secondName);
}

bool XmlGetTagBool(xmlNode* node, const char* name, xmlNode* defaults, const char* secondName)
{
    // A tag missing from both nodes throws here instead of reading as false.
    return IsTrueText(XmlGetTagText(node, name, defaults, secondName));
}

uint32_t XmlGetTagUInt(xmlNode* node, const char* name, xmlNode* defaults, const char* secondName)
{
    return ParseLeadingUInt(XmlGetTagText(node, name, defaults, secondName));
}

int32_t XmlGetTagInt(xmlNode* node, const char* name, xmlNode* defaults, int32_t fallback, const char* secondName)
{
    const std::string text = XmlGetTagText(node, name, defaults, secondName);
    // The fallback covers only text that cannot be used; a missing tag has already thrown above.
    int32_t value = fallback;
    if (!ParseLeadingInt(text, value)) {
        WriteLog("WARNING: Tag [%s] holds [%.40s], out of range. Using %d\n", name, text.c_str(), fallback);
        return fallback;
    }
    return value;
}

float XmlGetTagFloat(xmlNode* node, const char* name, xmlNode* defaults, float fallback, const char* secondName)
{
    const std::string text = XmlGetTagText(node, name, defaults, secondName);
    float value = fallback;
    if (!ParseLeadingFloat(text, value)) {
        WriteLog("WARNING: Tag [%s] holds [%.40s], not a usable number. Using %.4f\n", name, text.c_str(),
                 static_cast<double>(fallback));
        return fallback;
    }
    return value;
}

float XmlGetTagFloatInRange(xmlNode* node, const char* name, xmlNode* defaults, float fallback, float minimum,
                            float maximum, const char* secondName)
{
    const float value = XmlGetTagFloat(node, name, defaults, fallback, secondName);
    // Both limits are allowed: with 0 to 1000, 1000 is kept and 1000.5 gives the fallback. The
    // fallback is returned without being held to the range, even when XmlGetTagFloat already
    // supplied it.
    if (value >= minimum && value <= maximum)
        return value;
    WriteLog("WARNING: Tag [%s] value %g is outside %g to %g. Using %.4f\n", name, static_cast<double>(value),
             static_cast<double>(minimum), static_cast<double>(maximum), static_cast<double>(fallback));
    return fallback;
}

int XmlGetChildInt(xmlNode* node, const char* name, int defaultValue)
{
    xmlNode* child = node ? XmlGetChild(node->children, name) : nullptr;
    // The default stands for a missing child only. A child that is empty or holds no leading
    // number reads as 0.
    return child ? std::atoi(XmlNodeText(child).c_str()) : defaultValue;
}

float XmlGetChildFloat(xmlNode* node, const char* name, float defaultValue)
{
    xmlNode* child = node ? XmlGetChild(node->children, name) : nullptr;
    return child ? static_cast<float>(std::strtod(XmlNodeText(child).c_str(), nullptr)) : defaultValue;
}

bool XmlGetChildBool(xmlNode* node, const char* name)
{
    xmlNode* child = node ? XmlGetChild(node->children, name) : nullptr;
    return child && IsTrueText(XmlNodeText(child));
}

bool XmlGetAttrBool(const xmlNode* node, const char* name)
{
    const char* value = XmlGetAttrValue(node, name);
    return value && IsTrueText(value);
}

bool XmlGetAttrWithDefault(const xmlNode* node, const xmlNode* defaults, const char* name)
{
    const char* value = XmlGetAttrValue(node, name);
    // An empty attribute on the node is not null, so it still overrides the defaults.
    if (!value)
        value = XmlGetAttrValue(defaults, name);
    if (!value)
        throw GameException("Attribute not found in original or in defaults");
    return IsTrueText(value);
}

xmlNode* XmlAddChildFloat(xmlNode* parent, const char* name, float value)
{
    if (!parent || !name)
        return nullptr;
    // Appends without looking for an existing child, so two calls leave two children of that name;
    // XmlSetChildFloat replaces instead.
    return xmlNewTextChild(parent, nullptr, X(name), X(FormatFloat(value).c_str()));
}

xmlNode* XmlAddChildText(xmlNode* parent, const char* name, const std::string& text)
{
    if (!parent || !name)
        return nullptr;
    if (xmlNode* child = XmlGetChild(parent->children, name)) {
        // Clearing first drops all old content, nested elements included, but keeps the
        // attributes. The text is then added separately because xmlNodeAddContent takes it raw,
        // while xmlNodeSetContent would read '&' as the start of an entity.
        xmlNodeSetContent(child, nullptr);
        xmlNodeAddContent(child, X(text.c_str()));
        return child;
    }
    return xmlNewTextChild(parent, nullptr, X(name), X(text.c_str()));
}

xmlNode* XmlAddChildInt(xmlNode* parent, const char* name, int value)
{
    return XmlAddChildText(parent, name, std::to_string(value));
}

xmlNode* XmlSetChildFloat(xmlNode* parent, const char* name, float value)
{
    return XmlAddChildText(parent, name, FormatFloat(value));
}

void XmlSetAttrInt(xmlNode* node, const char* name, int value)
{
    char text[256];
    std::snprintf(text, sizeof text, "%d", value);
    XmlSetAttrText(node, name, text);
}

void XmlSetAttrText(xmlNode* node, const char* name, const std::string& value)
{
    if (!node || !name)
        return;
    // Replace the value of the attribute lookups find, whatever its namespace.
    if (xmlAttr* attr = XmlGetAttr(node, name)) {
        // Frees the old value, so pointers got earlier from XmlGetAttrValue for this attribute are
        // no longer valid.
        xmlFreeNodeList(attr->children);
        xmlNode* text = xmlNewDocText(node->doc, X(value.c_str()));
        // The new text is the attribute's sole child, hence both first and last, and
        // XmlGetAttrValue sees the whole value in it.
        attr->children = attr->last = text;
        if (text)
            text->parent = reinterpret_cast<xmlNode*>(attr);
        return;
    }
    xmlSetProp(node, X(name), X(value.c_str()));
}

xmlNode* XmlNewChild(xmlNode* parent, const char* name)
{
    return parent && name ? xmlNewChild(parent, nullptr, X(name), nullptr) : nullptr;
}

void XmlRemoveNode(xmlNode* node)
{
    if (!node)
        return;
    // xmlFreeNode does not detach the node, so without this its parent and siblings would keep
    // pointing at freed memory. A caller walking the chain must fetch the next node before
    // removing this one.
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

XmlDocument XmlNewDocument(const char* rootName)
{
    // Must come before the first libxml call, since the library may not be set up yet or may have
    // been cleaned up.
    XmlReadyLibrary();
    XmlDocument doc(xmlNewDoc(X("1.0")));
    // The document takes over the root node and frees it along with the rest of the tree.
    xmlDocSetRootElement(doc.get(), xmlNewNode(nullptr, X(rootName)));
    return doc;
}
