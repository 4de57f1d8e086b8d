/*
 * Checks how a JSON document is built, parsed, read and copied, mainly by comparing its printed
 * text, which also fixes member order and number format. A document starts empty and becomes an
 * object or an array with its first addition or by parsing; from then on it refuses the other
 * kind's operations. Reads report success through their return value and deliver through an output
 * argument. The tests share no documents.
 */
#include "stats/CJsonObject.h"

#include <gtest/gtest.h>

namespace {

// An empty document is neither an object nor an array, so it prints as an empty string rather than
// {} or [].
TEST(CJsonObjectTest, EmptyDocumentPrintsNothing) {
    CJsonObject doc;
    EXPECT_TRUE(doc.IsEmpty());
    EXPECT_EQ(doc.ToString(), "");
    EXPECT_EQ(doc.ToFormattedString(), "");
    EXPECT_EQ(doc.GetArraySize(), 0);
}

// The first named addition turns the empty document into an object. 5000000000 does not fit into
// 32 bits and must print in full, without an exponent. The formatted text uses a tab for each
// level and another after each colon.
TEST(CJsonObjectTest, AddBuildsObjectInOrderCompactly) {
    CJsonObject doc;
    EXPECT_TRUE(doc.Add("s", "text"));
    EXPECT_TRUE(doc.Add("i", int32_t(-7)));
    EXPECT_TRUE(doc.Add("l", int64_t(5000000000LL)));
    CJsonObject inner;
    inner.Add("x", "y");
    EXPECT_TRUE(doc.Add("o", inner));
    EXPECT_EQ(doc.ToString(), "{\"s\":\"text\",\"i\":-7,\"l\":5000000000,\"o\":{\"x\":\"y\"}}");
    EXPECT_EQ(doc.ToFormattedString(),
              "{\n\t\"s\":\t\"text\",\n\t\"i\":\t-7,\n\t\"l\":\t5000000000,\n\t\"o\":\t{\n"
              "\t\t\"x\":\t\"y\"\n\t}\n}");
}

// Add does not look for an existing member of the same name. Changing a value takes Replace.
TEST(CJsonObjectTest, AddingANameTwicePrintsItTwice) {
    CJsonObject doc;
    doc.Add("a", "1");
    doc.Add("a", "2");
    EXPECT_EQ(doc.ToString(), "{\"a\":\"1\",\"a\":\"2\"}");
}

TEST(CJsonObjectTest, ParseFailureKeepsDocumentEmptyWithErrorText) {
    CJsonObject doc("{\"a\":1}");
    // A failed parse also discards what the document held before, here {"a":1}. The error text
    // ends with the input from the point where parsing stopped, so for empty input nothing follows
    // the prefix. The comparison is exact, spelling included.
    EXPECT_FALSE(doc.Parse("{\"a\":tru}"));
    EXPECT_TRUE(doc.IsEmpty());
    EXPECT_EQ(doc.GetErrMsg(), "prase json string error at tru}");
    EXPECT_FALSE(doc.Parse(""));
    EXPECT_EQ(doc.GetErrMsg(), "prase json string error at ");
}

// Values are not converted between kinds: a number is not read as text, numeric text not as a
// number, and null not as a flag. A failed read leaves the output as it was, so callers can preset
// a default, as 99 shows here.
TEST(CJsonObjectTest, GettersAreStrictAboutKinds) {
    CJsonObject doc(
        R"({"n":12,"s":"34","f":1.5,"b":true,"z":null,"o":{"k":"v"},"big":5000000000})");
    std::string text = "unchanged";
    int32_t number = 99;
    bool flag = false;
    EXPECT_FALSE(doc.Get("n", text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_FALSE(doc.Get("s", number));
    EXPECT_FALSE(doc.Get("f", number));
    // 5000000000 is beyond the 32-bit range and is refused rather than cut down.
    EXPECT_FALSE(doc.Get("big", number));
    EXPECT_EQ(number, 99);
    EXPECT_FALSE(doc.Get("z", flag));
    EXPECT_TRUE(doc.Get("n", number));
    EXPECT_EQ(number, 12);
    EXPECT_TRUE(doc.Get("s", text));
    EXPECT_EQ(text, "34");
    EXPECT_TRUE(doc.Get("b", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(doc.Get("missing", text));

    CJsonObject member;
    EXPECT_TRUE(doc.Get("o", member));
    EXPECT_EQ(member.ToString(), "{\"k\":\"v\"}");
    // A string member yields a document holding that string.
    EXPECT_TRUE(doc.Get("s", member));
    EXPECT_EQ(member.ToString(), "\"34\"");
    // The previous read replaced the object in `member` with a string, so the lookup of a name
    // that was there before now fails.
    EXPECT_FALSE(member.Get("k", text));
}

// An addition without a name turns an empty document into an array. Each refused operation must
// set its message and leave the content unchanged, so the text is printed again after the
// failures.
TEST(CJsonObjectTest, ArraysAndObjectsRefuseEachOthersOperations) {
    CJsonObject array;
    CJsonObject element("{\"e\":1}");
    EXPECT_TRUE(array.Add(element));
    EXPECT_TRUE(array.Add(CJsonObject("\"two\"")));
    EXPECT_EQ(array.GetArraySize(), 2);
    EXPECT_EQ(array.ToString(), "[{\"e\":1},\"two\"]");

    std::string text;
    EXPECT_TRUE(array.Get(1, text));
    EXPECT_EQ(text, "two");
    CJsonObject got;
    EXPECT_TRUE(array.Get(0, got));
    EXPECT_EQ(got.ToString(), "{\"e\":1}");
    // Indexes start at 0, so 2 is the first one past the end of two elements.
    EXPECT_FALSE(array.Get(2, got));

    EXPECT_FALSE(array.Add("k", "v"));
    EXPECT_EQ(array.GetErrMsg(), "not a json object! json array?");
    EXPECT_FALSE(array.Get("k", text));
    EXPECT_EQ(array.ToString(), "[{\"e\":1},\"two\"]");

    CJsonObject object("{\"k\":\"v\"}");
    // The size counts array elements only; an object reports 0 even though it has a member.
    EXPECT_EQ(object.GetArraySize(), 0);
    EXPECT_FALSE(object.Add(element));
    EXPECT_EQ(object.GetErrMsg(), "not a json array! json object?");
    EXPECT_FALSE(object.Get(0, text));
    EXPECT_EQ(object.ToString(), "{\"k\":\"v\"}");

    CJsonObject empty;
    // An empty document has no value to insert, so adding it is an error and not a null member.
    EXPECT_FALSE(object.Add("e", empty));
    EXPECT_EQ(object.GetErrMsg(), "json data is null!");
}

// Replace does not create members. The new value takes the old one's position and may be of
// another kind, as when the number 2 becomes an object.
TEST(CJsonObjectTest, ReplaceNeedsAnExistingMember) {
    CJsonObject doc("{\"a\":\"1\",\"b\":2}");
    EXPECT_FALSE(doc.Replace("c", "x"));
    EXPECT_TRUE(doc.Replace("a", "one"));
    EXPECT_TRUE(doc.Replace("b", CJsonObject("{\"n\":[1,2]}")));
    EXPECT_EQ(doc.ToString(), "{\"a\":\"one\",\"b\":{\"n\":[1,2]}}");
}

// Each copy is changed after it was made, once from construction and once from assignment. A
// shared tree would show the change in the document it came from.
TEST(CJsonObjectTest, CopiesNeverShareATree) {
    CJsonObject original("{\"a\":\"1\"}");
    CJsonObject copy = original;
    copy.Add("b", "2");
    CJsonObject assigned;
    assigned = copy;
    assigned.Replace("a", "x");
    EXPECT_EQ(original.ToString(), "{\"a\":\"1\"}");
    EXPECT_EQ(copy.ToString(), "{\"a\":\"1\",\"b\":\"2\"}");
    EXPECT_EQ(assigned.ToString(), "{\"a\":\"x\",\"b\":\"2\"}");
}

// Quotes and backslashes gain a backslash when printed and lose it when parsed, so the round trip
// must return the original text.
TEST(CJsonObjectTest, TextIsEscapedWhenPrinted) {
    CJsonObject doc;
    doc.Add("q", "a\"b\\c");
    EXPECT_EQ(doc.ToString(), "{\"q\":\"a\\\"b\\\\c\"}");
    CJsonObject back(doc.ToString());
    std::string text;
    EXPECT_TRUE(back.Get("q", text));
    EXPECT_EQ(text, "a\"b\\c");
}

}  // namespace
