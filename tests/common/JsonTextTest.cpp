// The compact text of a value is jsoncpp's compact text, byte for byte: logs
// and answers are compared with it.
#include <gtest/gtest.h>

#include <VELTJsonText.h>

#include <limits>
#include <string>

namespace {

// The reference output: jsoncpp's StreamWriter with empty indentation writes everything on one
// line.
std::string JsoncppCompact(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

// Parses with the library's own parser. A refused text fails the test without aborting it.
Json::Value Parsed(const std::string& text)
{
    Json::Value value;
    EXPECT_TRUE(VELTParseJson(text, value)) << text;
    return value;
}

TEST(JsonTextTest, OneLineTextIsJsoncppsCompactText)
{
    Json::Value sparse(Json::arrayValue);
    sparse[3] = 1;  // indexes 0 to 2 read as null
    Json::Value nestedSparse(Json::objectValue);
    // Assigning index 2 of a missing member makes "a" an array of three elements, the first two of
    // them null.
    nestedSparse["a"][2]["b"] = "c";
    // The embedded NUL needs the pointer-pair constructor, because a plain const char* would stop
    // at the NUL.
    const std::string withNul("a\0b", 3);
    // The cases cover integer extremes, doubles that need exponents, infinity and NaN, escapes,
    // multibyte and invalid UTF-8, NUL inside a string, sparse arrays, and comments the parser
    // drops. The expected text always comes from jsoncpp rather than literals.
    const Json::Value cases[] = {
        Json::Value(),
        Json::Value(Json::arrayValue),
        Json::Value(Json::objectValue),
        true,
        false,
        0,
        -7,
        std::numeric_limits<Json::Int64>::min(),
        std::numeric_limits<Json::UInt64>::max(),
        0.1,
        -2.5e-300,
        1e21,
        3.0,
        std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
        "",
        "plain / text",
        "quote \" backslash \\ tab \t newline \n bell \x07 del \x7f",
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xba",  // escaped as \u, as jsoncpp does
        "\xff broken utf-8",
        Json::Value(withNul.data(), withNul.data() + withNul.size()),
        sparse,
        nestedSparse,
        Parsed(R"({"b": [1, {"z": null, "a": [true, 2.5, "x"]}], "a": {}, "": [], "B": "é", "a\u0000b": 1})"),
        Parsed(R"({"channel_array": [{"str_channel_number": "4-1", "str_program_source_id": "1001"}]})"),
        Parsed("// a comment\n{\"a\": 1 /* after */, \"b\": [2, // line\n 3]}"),
    };
    for (const Json::Value& value : cases) {
        const std::string expected = JsoncppCompact(value);
        SCOPED_TRACE(expected);
        EXPECT_EQ(VELTOneLineJson(value), expected);
    }
}

TEST(JsonTextTest, StyledTextIsJsoncppsStyledText)
{
    // Puts a number next to a string field, so that both kinds of member go through styling.
    Json::Value withNumber(Json::objectValue);
    withNumber["Content-Length"] = "12";
    withNumber["Retry"] = 3;
    const Json::Value cases[] = {
        Json::Value(),
        Json::Value(Json::objectValue),
        Json::Value(Json::arrayValue),
        "text",
        Parsed(R"({"Content-Type": "application/json", "X-Quote": "a \"b\" \\ c", "Date": "caf\u00e9"})"),
        Parsed(R"({"X-Empty": ""})"),
        withNumber,
        Parsed(R"({"a": {"b": "c"}, "d": ["e", 1]})"),
        Parsed("{\"a\": \"b\" // note\n}"),
    };
    for (const Json::Value& value : cases) {
        // toStyledString, jsoncpp's indented form, is the reference here.
        const std::string expected = value.toStyledString();
        SCOPED_TRACE(expected);
        EXPECT_EQ(VELTStyledJson(value), expected);
    }
}

}  // namespace

namespace {

TEST(JsonTextTest, TextsTheReaderRefusesAreNotJson)
{
    // Deep nesting makes jsoncpp throw; outside answers must not end the thread reading them.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // A truncated object and plain words are refused too, and each must return false.
    for (const std::string& text : {deep, std::string("{\"a\": "), std::string("not json")}) {
        // Starting from 7 shows that a refused text resets the output to null rather than leaving
        // it unchanged.
        Json::Value value(7);
        EXPECT_FALSE(VELTParseJson(text, value)) << text.substr(0, 20);
        EXPECT_TRUE(value.isNull());
    }
}

}  // namespace
