// bundle.h: string-keyed argument sets; what the library puts in, it reads
// back the same, in order.
#include <bundle.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace veltconformance {
namespace {

using BundlePtr = std::unique_ptr<bundle, int (*)(bundle*)>;

// Turns each bundle_foreach entry into "key=value" text. Any type other than a string is read as a
// null-terminated array of strings and written as "[a][b]".
void Collect(const char* key, const int type, const void* value, void* data)
{
    auto* seen = static_cast<std::vector<std::string>*>(data);
    std::string text = std::string(key) + "=";
    if (type == BUNDLE_TYPE_STR) {
        text += static_cast<const char*>(value);
    } else {
        for (const char* const* item = static_cast<const char* const*>(value); *item != nullptr; ++item) {
            text += std::string("[") + *item + "]";
        }
    }
    seen->push_back(text);
}

TEST(Bundle, KeepsWhatWasAddedInOrder)
{
    // bundle_free runs when b leaves scope, including after a failed ASSERT returns early.
    BundlePtr b(bundle_create(), bundle_free);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(bundle_add_str(b.get(), "zeta", "1"), BUNDLE_ERROR_NONE);
    const char* items[] = {"a", "b"};
    EXPECT_EQ(bundle_add_str_array(b.get(), "alpha", items, 2), BUNDLE_ERROR_NONE);
    EXPECT_EQ(bundle_add_str(b.get(), "mid", "2"), BUNDLE_ERROR_NONE);
    // A second add under an existing key is refused with KEY_EXISTS. The count stays 3 and "zeta"
    // keeps "1".
    EXPECT_EQ(bundle_add_str(b.get(), "zeta", "again"), BUNDLE_ERROR_KEY_EXISTS);
    EXPECT_EQ(bundle_get_count(b.get()), 3);

    char* value = nullptr;
    ASSERT_EQ(bundle_get_str(b.get(), "zeta", &value), BUNDLE_ERROR_NONE);
    EXPECT_STREQ(value, "1");  // points into the bundle: not freed by the caller
    EXPECT_EQ(bundle_get_type(b.get(), "zeta"), BUNDLE_TYPE_STR);
    EXPECT_EQ(bundle_get_type(b.get(), "alpha"), BUNDLE_TYPE_STR_ARRAY);
    int len = 0;
    const char** array = bundle_get_str_array(b.get(), "alpha", &len);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(len, 2);
    EXPECT_STREQ(array[1], "b");
    // A key that was never added gives KEY_NOT_AVAILABLE.
    EXPECT_EQ(bundle_get_str(b.get(), "absent", &value), BUNDLE_ERROR_KEY_NOT_AVAILABLE);

    std::vector<std::string> seen;
    bundle_foreach(b.get(), Collect, &seen);
    // Entries come back in insertion order ("zeta" before "alpha"), not sorted by key.
    EXPECT_EQ(seen, (std::vector<std::string>{"zeta=1", "alpha=[a][b]", "mid=2"}));

    EXPECT_EQ(bundle_del(b.get(), "zeta"), BUNDLE_ERROR_NONE);
    EXPECT_EQ(bundle_get_count(b.get()), 2);
    // A deleted key reports type NONE, and the count drops from 3 to 2.
    EXPECT_EQ(bundle_get_type(b.get(), "zeta"), BUNDLE_TYPE_NONE);
}

}  // namespace
}  // namespace veltconformance
