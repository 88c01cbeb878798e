// The quick reader of input lines: what it takes reads to the value jsoncpp's
// strict reader makes of it (same member types, not merely equal text), and
// what it leaves goes to the strict reader, which gives the error texts.
#include <QuickJsonObject.h>
#include <RequestDispatcher.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

Json::Value Strict(const std::string& text)
{
    const std::unique_ptr<Json::CharReader> reader(NewStrictLineReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
    return value;
}

TEST(QuickJsonObject, TakesTheCommonShapeAsTheStrictReaderReadsIt)
{
    const std::string kTaken[] = {
        "{}",
        " \t{ }\r\n",
        R"({"call": "rest", "caller": "bench", "request": {"func": "send", "params": {"requrl": )"
        R"("http://127.0.0.1:8080/bench", "smartHdParam": {"isUse": false}, "reqId": "h7"}}})",
        R"({"wait": "event", "id": "RestResponse", "timeout_ms": 60000})",
        R"({"a": [1, -2, 0, -0, true, false, null, "", "x y", {"b": []}, [[]]], "": {}})",
        R"({"big": 999999999999999999, "small": -999999999999999999})",
        "{\"spaced\"\t:\n[ 1 ,2\r]  }",
    };
    for (const std::string& text : kTaken) {
        Json::Value quick;
        ASSERT_TRUE(QuickParseObject(text, &quick)) << text;
        const Json::Value strict = Strict(text);
        EXPECT_TRUE(quick == strict) << text << "\n" << quick.toStyledString() << strict.toStyledString();
    }
}

TEST(QuickJsonObject, LeavesEverythingElseToTheStrictReader)
{
    const std::string kLeft[] = {
        // valid, but not of the common shape
        R"({"a": 1.5})", R"({"a": 1e3})", R"({"a": -2E1})",
        R"({"a": 1234567890123456789})",  // 19 digits: maybe beyond a 64-bit integer
        R"({"a": "line\nbreak"})", R"({"a": "\u0041"})", "{\"a\": \"caf\xc3\xa9\"}",
        "\xef\xbb\xbf{}",  // a byte-order mark
        R"([1, 2])",
        // not JSON, or not as the strict reader takes it
        "", "   ", "{", R"({"a": 1)", R"({"a": 1,})", R"({"a": 1 "b": 2})", R"({"a" 1})", R"({a: 1})",
        R"({'a': 1})", R"({"a": [1,]})", R"({"a": 01})", R"({"a": -})", R"({"a": tru})", R"({"a": truex})",
        R"({"a": 1x})", R"({"a": 1, "a": 2})", R"({"a": 1} {})", R"({"a": 1} // c)", "{\"a\": \"t\tb\"}",
        std::string("{\"a\": \"n\0l\"}", 11), std::string(40, '[') + std::string(40, ']'),
        "{\"a\":" + std::string(40, '[') + std::string(40, ']') + "}",
    };
    for (const std::string& text : kLeft) {
        Json::Value quick;
        EXPECT_FALSE(QuickParseObject(text, &quick)) << text;
    }
}

TEST(QuickJsonObject, TheLineParserStillNamesWhatIsWrong)
{
    CLineParser parser;
    EXPECT_EQ(parser.Parse(R"({"a": 1.5, "b": "\u0041"})")["b"], "A");
    try {
        parser.Parse(R"({"a": 1, "a": 2})");
        FAIL() << "a repeated member was taken";
    } catch (const std::exception& bad) {
        EXPECT_NE(std::string(bad.what()).find("not JSON: "), std::string::npos) << bad.what();
        EXPECT_NE(std::string(bad.what()).find("Duplicate key"), std::string::npos) << bad.what();
    }
}

}  // namespace
