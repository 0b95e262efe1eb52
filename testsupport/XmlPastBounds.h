#pragma once
// XML files past a reader's bounds on nesting and length, for the tests of
// every reader that bounds them. Before the bounds, the unclosed one took
// about 20 s to be found damaged, the 4500-deep one overflowed the stack when
// the document was written back, and the long deep one took minutes.
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Named texts under the root element: nested past maxDepth (4500 deep, 40000
// deep and unclosed, one level past the bound) and longer than maxBytes (well
// formed, of repeated items; and deep).
inline std::vector<std::pair<std::string, std::string>> xmlPastBounds(const std::string &root, const std::string &item,
                                                                      int maxDepth, long maxBytes)
{
    const std::string open = "<" + root + ">", close = "</" + root + ">";
    auto nested = [&](int depth, bool closed) {
        std::string s = open;
        for (int i = 0; i < depth; ++i) s += "<a>";
        if (!closed) return s;
        s += "1";
        for (int i = 0; i < depth; ++i) s += "</a>";
        return s + close;
    };
    std::string longFlat = open;
    while (static_cast<long>(longFlat.size()) <= maxBytes) longFlat += item + "\n";
    longFlat += close;
    std::string longDeep = open;
    while (static_cast<long>(longDeep.size()) <= 4 * maxBytes) longDeep += "<a>";
    return {{"nested 4500 deep", nested(4500, true)},
            {"unclosed 40000 deep", nested(40000, false)},
            {"one level past the bound", nested(maxDepth, true)},
            {"well formed but too long", longFlat},
            {"too long and deep", longDeep}};
}

}  // namespace testsupport
