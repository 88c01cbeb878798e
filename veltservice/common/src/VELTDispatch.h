// How an entry point finds the operation a request names: a table of rows,
// each starting with the exact "func" name (szFunc), compared in table order,
// exactly and case-sensitively. Entry points whose operations differ only by
// the function that answers use VELTOperation rows; others keep their own
// row types with a szFunc member. Any thread; the tables are constant.
#ifndef VELT_COMMON_DISPATCH_H
#define VELT_COMMON_DISPATCH_H

#include <cstddef>
#include <string>

template <class Handler>
struct VELTOperation {
    const char* szFunc;
    Handler handler;
};

// The first row whose name is strFunc; nullptr when none is.
template <class Row, std::size_t N>
const Row* VELTFindOperation(const Row (&table)[N], const std::string& strFunc)
{
    for (const Row& row : table) {
        if (strFunc == row.szFunc) {
            return &row;
        }
    }
    return nullptr;
}

#endif
