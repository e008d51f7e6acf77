// XML files from untrusted bytes (plain, gzip or zlib) through the file manager and the
// bounded reader (a document it gives stays within its node and depth bounds), then the
// content-hash check and the searches a level reader makes.
#include "FuzzHome.h"
#include "app/FileManager.h"
#include "app/MemoryFileManager.h"
#include "app/XmlUtil.h"

#include <cstdint>

namespace {
FileManager* g_manager = nullptr;
MemoryFileManager* g_memory = nullptr;

// Elements and texts of the tree (attributes not counted) and its depth.
void Measure(xmlNode* node, int depth, uint64_t& nodes, int& deepest)
{
    deepest = depth > deepest ? depth : deepest;
    for (xmlNode* child = node; child; child = XmlNext(child)) {
        ++nodes;
        if (xmlNode* first = XmlChildren(child))
            Measure(first, depth + 1, nodes, deepest);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseTemporaryHome();
    g_manager = new FileManager;
    auto memory = std::make_unique<MemoryFileManager>();
    g_memory = memory.get();
    g_manager->AddMember(std::move(memory));
    fileManager = g_manager;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_memory->AddFile("Level\\fuzz.flevel", data, size);
    XmlDocument doc = XmlLoadFile("Level\\fuzz.flevel");
    if (!doc)
        return 0;
    xmlNode* root = XmlRoot(doc.get());
    uint64_t nodes = 0;
    int depth = 0;
    Measure(root, 1, nodes, depth);
    if (nodes > kXmlMaxNodes || depth > kXmlMaxDepth + 1)
        __builtin_trap();
    XmlVerifyHash(root);
    XmlSetHash(root);
    if (!XmlVerifyHash(root))
        __builtin_trap();
    for (xmlNode* n = XmlFindNode(root, "trap"); n; n = XmlFindNodeFrom(n, "trap", n))
        XmlGetChildInt(n, "x", 0);
    XmlFindNodeWithAttrValue(root, "group", "id", "1");
    try {
        XmlGetTagText(XmlGetChild(XmlChildren(root), "globals"), "title", root, "name");
    } catch (...) {
    }
    return 0;
}
