// Reading the examples and headings of a page: what is sent, what must come
// back, and the blocks that cannot be run as written.
#include <gtest/gtest.h>

#include "DocExamples.h"

namespace velttest {
namespace {

// The page holds one example under a "##" heading and two under a "###" heading. After them comes
// a text block whose fake heading and jsonl fence must be skipped, then four broken blocks under
// "Problems", the last one never closed.
const char kPage[] = R"(# A page
## `device`
Text.
```jsonl
> {"call": "device", "request": {"func": "getModel"}}
{"answer": 1}
```
### `getModel`
```jsonl
$ velt-host --profile examples/x.json
> {"a": 1}
> not JSON: sent as it stands

{"b": 2}
```
```jsonl
> {"c": 1}
```
```text
## not a heading
```jsonl
```
## Problems
```jsonl
> {"d": 1}
{"e":
```
```jsonl
$ velt-host --pretty
> {"f": 1}
```
```jsonl
{"g": 1}
```
```jsonl
> {"h": 1}
)";

TEST(DocExamplesRead, ExamplesOfAPage)
{
    const std::vector<DocExample> examples = ReadDocExamples("page.md", kPage);
    // That is 1 under device, 2 under getModel and 4 under Problems.
    ASSERT_EQ(examples.size(), 7u);

    EXPECT_EQ(examples[0].strName, "page_device");
    EXPECT_EQ(examples[0].strWhere, "page.md:4");
    EXPECT_EQ(examples[0].strInput, "{\"call\": \"device\", \"request\": {\"func\": \"getModel\"}}\n");
    ASSERT_EQ(examples[0].expected.size(), 1u);
    EXPECT_EQ(examples[0].expected[0]["answer"], 1);

    EXPECT_EQ(examples[1].strName, "page_device_getModel");
    EXPECT_EQ(examples[1].strProfile, "examples/x.json");
    EXPECT_EQ(examples[1].strInput, "{\"a\": 1}\nnot JSON: sent as it stands\n");
    ASSERT_EQ(examples[1].expected.size(), 1u);
    EXPECT_EQ(examples[1].expected[0]["b"], 2);

    // The second example under the same headings gets the suffix "_2".
    EXPECT_EQ(examples[2].strName, "page_device_getModel_2");
    EXPECT_TRUE(examples[2].expected.empty());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(examples[i].strProblem, "") << examples[i].strName;
    }

    // Blocks that cannot be run say why: a broken expected line, another
    // start-up option, nothing to send, no closing fence.
    EXPECT_EQ(examples[3].strName, "page_Problems");
    // The 26th line of kPage is the broken expected line, and the problem must name it as
    // page:line.
    EXPECT_NE(examples[3].strProblem.find("page.md:26"), std::string::npos) << examples[3].strProblem;
    EXPECT_NE(examples[4].strProblem.find("--profile FILE"), std::string::npos) << examples[4].strProblem;
    EXPECT_NE(examples[5].strProblem.find("no \"> \" line"), std::string::npos) << examples[5].strProblem;
    EXPECT_NE(examples[6].strProblem.find("not closed"), std::string::npos) << examples[6].strProblem;
}

TEST(DocExamplesRead, HeadingsCountTheirExamples)
{
    const std::vector<DocHeading> headings = ReadDocHeadings(kPage);
    // The "##" inside the text block is not a heading, so only device, getModel and Problems
    // remain.
    ASSERT_EQ(headings.size(), 3u);
    EXPECT_EQ(headings[0].nLevel, 2);
    EXPECT_EQ(headings[0].strText, "device");
    EXPECT_EQ(headings[0].nExamples, 1);
    EXPECT_EQ(headings[1].nLevel, 3);
    EXPECT_EQ(headings[1].strText, "getModel");
    // Examples count toward the latest heading, so the examples under getModel are not added to
    // device.
    EXPECT_EQ(headings[1].nExamples, 2);
    EXPECT_EQ(headings[2].strText, "Problems");
    // The unclosed block at the end counts too, making four.
    EXPECT_EQ(headings[2].nExamples, 4);
}

}  // namespace
}  // namespace velttest
