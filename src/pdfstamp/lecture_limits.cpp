/*
 * Both checks walk the PDF object graph with an explicit stack rather than recursion, so a hostile
 * depth or fan-out costs heap rather than call stack. check_page_tree follows Kids arrays from the
 * catalog's Pages node, tracking each node's depth. check_form_reach counts the distinct indirect
 * objects reachable from a form through stream dictionaries, arrays and dictionary values.
 */
#include "src/pdfstamp/lecture_limits.h"

#include <set>
#include <utility>
#include <vector>

namespace tn::pdfstamp {

Ok check_page_tree(QPDF& document, size_t max_depth)
{
    std::vector<std::pair<QPDFObjectHandle, size_t>> pending { { document.getRoot().getKey("/Pages"), 1 } };
    std::set<QPDFObjGen> inner;
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        // The library takes a node with Kids for an inner node and descends.
        if (!node.isDictionary() || !node.hasKey("/Kids"))
            continue;
        // An inner node at depth max_depth fails, while leaves at that depth pass, since they are
        // skipped above before this check.
        if (depth >= max_depth)
            return Error("a lecture PDF's page tree is too deep");
        // Only indirect inner nodes can be recognised when met again; direct ones are walked every
        // time.
        if (node.isIndirect() && !inner.insert(node.getObjGen()).second)
            return Error("a lecture PDF's page tree is not a tree");
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (!kids.isArray())
            continue;
        for (int i = 0; i < kids.getArrayNItems(); ++i)
            pending.emplace_back(kids.getArrayItem(i), depth + 1);
    }
    return {};
}

Ok check_form_reach(QPDFObjectHandle form, size_t max_objects)
{
    std::vector<QPDFObjectHandle> pending { form };
    std::set<QPDFObjGen> reached;
    while (!pending.empty()) {
        QPDFObjectHandle item = pending.back();
        pending.pop_back();
        // Only indirect objects count toward the bound and are walked once each; direct ones are
        // walked wherever they appear.
        if (item.isIndirect()) {
            if (!reached.insert(item.getObjGen()).second)
                continue;
            if (reached.size() > max_objects)
                return Error("a lecture page uses too many objects");
        }
        if (item.isStream()) {
            // A stream's data is not examined, only its dictionary.
            pending.push_back(item.getDict());
        } else if (item.isArray()) {
            for (int i = 0; i < item.getArrayNItems(); ++i)
                pending.push_back(item.getArrayItem(i));
        } else if (item.isDictionary()) {
            for (const auto& key : item.getKeys())
                pending.push_back(item.getKey(key));
        }
    }
    return {};
}

} // namespace tn::pdfstamp
