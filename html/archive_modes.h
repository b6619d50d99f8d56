#pragma once

namespace quorvan {

// How the thread tree is split into pages. The values are the digits of a parameter string.
enum class TreeMode : int {
    kOnePage = 0,   // one page, "tree.html"
    kPerYear = 1,   // one page per year, "tYY.html"
    kPerMonth = 2,  // one page per month, "tYYMM.html"
};

// How the postings are split into message files. The values are the digits of a parameter
// string.
enum class MessageMode : int {
    kOneFile = 0,    // one file, "mes.html"
    kPerYear = 1,    // one file per year, "mYY.html"
    kPerMonth = 2,   // one file per month, "mYYMM.html"
    kPerThread = 3,  // one file per thread, "xNNNNN.html"
};

}  // namespace quorvan
