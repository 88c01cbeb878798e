// How an entry point finds the operation a request names: a table of rows,
// each starting with the exact "func" name (szFunc), compared in table order,
// exactly and case-sensitively. Entry points whose operations differ only by
// the function that answers use VELTOperation rows; others keep their own
// row types with a szFunc member. Any thread; the tables are constant.
#ifndef VELT_COMMON_DISPATCH_H
#define VELT_COMMON_DISPATCH_H

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

template <class Handler>
struct VELTOperation {
    const char* szFunc;
    Handler handler;
};

// The first row whose name is func; nullptr when none is.
template <class Row, std::size_t N>
const Row* VELTFindOperation(const Row (&table)[N], std::string_view func)
{
    for (const Row& row : table) {
        if (func == row.szFunc) {
            return &row;
        }
    }
    return nullptr;
}

// Fills a name-to-handler map (the entry points that keep one) from a table
// of member functions, each bound to self.
template <class Self, class Result, class Arg, std::size_t N>
void VELTFillOperationMap(std::map<std::string, std::function<Result(Arg)>>& map, Self* self,
                          const VELTOperation<Result (Self::*)(Arg)> (&table)[N])
{
    for (const auto& row : table) {
        const auto handler = row.handler;
        map[row.szFunc] = [self, handler](Arg arg) { return (self->*handler)(arg); };
    }
}

#endif
