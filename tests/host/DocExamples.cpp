/*
 * Reads the runnable examples and the headings of a markdown page. WalkPage scans the text once:
 * it trims each line, skips fenced blocks that are not tagged jsonl, hands plain lines to one
 * callback and each example's body to another. ReadDocExamples uses the plain lines to track the
 * current section and subsection. It turns each body into a DocExample with a unique name, its
 * page:line, an optional profile, the lines to send and the expected JSON, recording a problem in
 * the example instead of failing. ReadDocHeadings reuses the same walk to count the examples under
 * the latest heading.
 */
#include "DocExamples.h"

#include <cctype>
#include <map>
#include <memory>
#include <sstream>

namespace velttest {

namespace {

// A bare kFence closes both kinds of block. A line equal to kExampleFence opens an example, and
// any other line starting with kFence opens a block that is skipped.
const std::string kFence = "```";
const std::string kExampleFence = "```jsonl";
const std::string kInputMark = "> ";
const std::string kHostCommand = "$ velt-host";

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string TrimRight(const std::string& text)
{
    // Trailing spaces, tabs and carriage returns go, so a page with CRLF endings still matches the
    // fences. A blank line becomes "".
    const size_t end = text.find_last_not_of(" \t\r");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Letters and digits kept, every other run of characters one "_".
std::string NamePart(const std::string& text)
{
    // '_' is only added after a kept character and trailing ones are removed below, so "a -- b."
    // gives "a_b".
    std::string name;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    return name;
}

bool ParseLine(const std::string& line, Json::Value* pValue)
{
    Json::CharReaderBuilder builder;
    // Strict mode refuses comments, extra text and a root that is not an object or array, so an
    // expected line must be plain JSON.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(line.data(), line.data() + line.size(), pValue, &errors);
}

// "$ velt-host --profile FILE": the only start-up option an example may need.
std::string ReadHostCommand(const std::string& line, std::string* pProblem)
{
    std::istringstream words(line.substr(kHostCommand.size()));
    std::string option;
    std::string file;
    std::string rest;
    // After "$ velt-host" there must be exactly "--profile" and one file. A missing, different or
    // extra word records the problem, but the file read so far is still returned.
    if (!(words >> option >> file) || option != "--profile" || (words >> rest)) {
        *pProblem = "a \"$ velt-host\" line takes exactly \"--profile FILE\": " + line;
    }
    return file;
}

struct Heading {
    std::string strSection;     // the last "## " heading
    std::string strSubsection;  // the last "### " heading under it
};

// Hands each line outside code blocks to fnLine, and each example's lines
// (without its fences) to fnExample with the line number of its opening fence.
template <typename LineFn, typename ExampleFn>
void WalkPage(const std::string& strText, LineFn fnLine, ExampleFn fnExample)
{
    std::istringstream lines(strText);
    std::string line;
    int nLine = 0;
    bool bInOtherBlock = false;
    bool bInExample = false;
    int nFenceLine = 0;
    std::vector<std::string> body;
    while (std::getline(lines, line)) {
        ++nLine;
        line = TrimRight(line);
        if (bInExample) {
            // Only a bare fence ends an example; a tagged fence inside it is kept as a body line.
            if (line == kFence) {
                fnExample(nFenceLine, body, true);
                bInExample = false;
                body.clear();
            } else {
                body.push_back(line);
            }
        } else if (bInOtherBlock) {
            // Inside a skipped block, tagged fences are content too: "```jsonl" there opens
            // nothing.
            bInOtherBlock = line != kFence;
        } else if (line == kExampleFence) {
            bInExample = true;
            nFenceLine = nLine;
        } else if (StartsWith(line, kFence)) {
            bInOtherBlock = true;
        } else {
            fnLine(line);
        }
    }
    // An example still open at the end of the text is handed over with what it gathered and
    // bClosed false.
    if (bInExample) {
        fnExample(nFenceLine, body, false);
    }
}

int HeadingLevel(const std::string& line)
{
    if (StartsWith(line, "## ")) {
        return 2;
    }
    if (StartsWith(line, "### ")) {
        return 3;
    }
    return StartsWith(line, "# ") ? 1 : 0;
}

std::string HeadingText(const std::string& line)
{
    // The text after the first space, with backticks dropped, so "## `device`" gives "device".
    std::string text = line.substr(line.find(' ') + 1);
    std::string plain;
    for (char c : text) {
        if (c != '`') {
            plain += c;
        }
    }
    return plain;
}

}  // namespace

std::vector<DocExample> ReadDocExamples(const std::string& strPage, const std::string& strText)
{
    std::vector<DocExample> examples;
    // "page.md" gives the stem "page"; a name without a dot is used whole.
    const std::string strStem = NamePart(strPage.substr(0, strPage.rfind('.')));
    Heading heading;
    std::map<std::string, int> seen;  // examples per name so far
    auto onLine = [&](const std::string& line) {
        const int nLevel = HeadingLevel(line);
        if (nLevel == 2) {
            // A new section resets the subsection.
            heading = Heading{NamePart(HeadingText(line)), ""};
        } else if (nLevel == 3) {
            heading.strSubsection = NamePart(HeadingText(line));
        }
    };
    auto onExample = [&](int nFenceLine, const std::vector<std::string>& body, bool bClosed) {
        DocExample example;
        std::string strName = strStem;
        // For example, "page" with the section "device" and the subsection "getModel" gives
        // "page_device_getModel".
        for (const std::string* part : {&heading.strSection, &heading.strSubsection}) {
            strName += part->empty() ? "" : "_" + *part;
        }
        // The first example of a name keeps it; later ones get "_2", "_3" and so on.
        const int nNumber = ++seen[strName];
        example.strName = nNumber == 1 ? strName : strName + "_" + std::to_string(nNumber);
        example.strWhere = strPage + ":" + std::to_string(nFenceLine);
        if (!bClosed) {
            example.strProblem = "the block is not closed";
        }
        for (size_t i = 0; i < body.size(); ++i) {
            const std::string& line = body[i];
            // Body line i sits i + 1 lines after the opening fence.
            const std::string where = strPage + ":" + std::to_string(nFenceLine + 1 + static_cast<int>(i));
            // Only the first body line may be the host command; a later one is read as an expected
            // line and fails as JSON.
            if (StartsWith(line, kHostCommand) && i == 0) {
                example.strProfile = ReadHostCommand(line, &example.strProblem);
            } else if (StartsWith(line, kInputMark)) {
                // Input lines are sent as written after "> ", JSON or not, each ending in a
                // newline.
                example.strInput += line.substr(kInputMark.size()) + "\n";
            } else if (!line.empty()) {
                Json::Value value;
                if (!ParseLine(line, &value)) {
                    // A later problem overwrites an earlier one, and the unparsed value is still
                    // pushed.
                    example.strProblem = where + ": an expected line that is not JSON: " + line;
                }
                example.expected.push_back(value);
            }
        }
        // A block with nothing to send gets this problem only if no other problem is recorded.
        if (example.strInput.empty() && example.strProblem.empty()) {
            example.strProblem = "no \"> \" line to send";
        }
        examples.push_back(example);
    };
    WalkPage(strText, onLine, onExample);
    return examples;
}

std::vector<DocHeading> ReadDocHeadings(const std::string& strText)
{
    std::vector<DocHeading> headings;
    auto onLine = [&](const std::string& line) {
        const int nLevel = HeadingLevel(line);
        if (nLevel >= 2) {
            headings.push_back(DocHeading{nLevel, HeadingText(line), 0});
        }
    };
    // Examples count toward the latest heading of level 2 or 3; those before any such heading are
    // not counted.
    auto onExample = [&](int, const std::vector<std::string>&, bool) {
        if (!headings.empty()) {
            ++headings.back().nExamples;
        }
    };
    WalkPage(strText, onLine, onExample);
    return headings;
}

// gtest then shows a parameter as its page:line.
void PrintTo(const DocExample& example, std::ostream* os)
{
    *os << example.strWhere;
}

}  // namespace velttest
