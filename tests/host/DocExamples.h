// The runnable examples of a markdown page: fenced blocks tagged jsonl.
//
//   ```jsonl
//   $ velt-host --profile examples/operator-box.json      (optional, first)
//   > {"call": "device", "request": {"func": "getModel"}}  (a line sent to the host)
//   {"answer": {...}, "call": "device"}                    (a line the host prints)
//   ```
//
// Values that differ from run to run are written as kAnyValue (JsonLines.h).
#ifndef VELT_TESTS_DOC_EXAMPLES_H
#define VELT_TESTS_DOC_EXAMPLES_H

#include <json/json.h>

#include <ostream>
#include <string>
#include <vector>

namespace velttest {

struct DocExample {
    std::string strName;     // unique test name: page, headings, number under them
    std::string strWhere;    // page:line of the opening fence
    std::string strProfile;  // repository path of the profile named by "$ velt-host", or ""
    std::string strInput;    // the "> " lines, one per line
    std::vector<Json::Value> expected;
    std::string strProblem;  // why the block cannot be run as written, or ""
};

// One page's headings, each with the number of examples under it.
struct DocHeading {
    int nLevel;  // 2 for "## ", 3 for "### "
    std::string strText;
    int nExamples;
};

// strPage names the page in test names and messages ("api.md").
std::vector<DocExample> ReadDocExamples(const std::string& strPage, const std::string& strText);
std::vector<DocHeading> ReadDocHeadings(const std::string& strText);

// For gtest's messages about a parameter.
void PrintTo(const DocExample& example, std::ostream* os);

}  // namespace velttest

#endif
