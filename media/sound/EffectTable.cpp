/*
 * Turns an XML document into a map from effect id to file path. The root element decides whether
 * the document counts as a table, while a bad row costs only itself.
 */
#include "media/sound/EffectTable.h"

#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace sound {

namespace {

std::string Attribute(const xmlNode* node, const char* name)
{
    // libxml2 returns an allocated copy, or null for a missing attribute, which thus reads the
    // same as an empty one.
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

} // namespace

bool ParseEffectTable(const std::vector<uint8_t>& xml, std::map<int, std::string>& table)
{
    table.clear();
    const XmlDocument doc = XmlParseBuffer(xml.data(), xml.size(), "sound effect table");
    if (!doc)
        return false;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    const bool ok = root && xmlStrcmp(root->name, BAD_CAST "sound-effects") == 0;
    // With a wrong root the loop has nothing to walk, and the table stays empty.
    for (const xmlNode* n = ok ? root->children : nullptr; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE || xmlStrcmp(n->name, BAD_CAST "effect") != 0)
            continue;
        int32_t id = -1;
        const std::string file = Attribute(n, "file");
        if (!ParseInt(Attribute(n, "id"), id) || id < 0 || file.empty()) {
            WriteLog("Sound effect table: row %ld skipped\n", xmlGetLineNo(n));
            continue;
        }
        // When an id is repeated, the later row wins.
        table[id] = file;
    }
    return ok;
}

} // namespace sound
