// sso.h: login state and token, screens that are refused or reported on the
// service's thread, and the identity query answered once, later.
#include <gtest/gtest.h>
#include <sso.h>

#include <cstdlib>
#include <string>

#include "ConformanceSupport.h"
#include "PlatformAdapter.h"

namespace veltconformance {
namespace {

TEST(Signin, StateAndTokenOfTheSignedInUser)
{
    int state = -1;
    ASSERT_EQ(sso_get_login_state(&state), SSO_ERROR_NONE);
    EXPECT_EQ(state, SSO_LOGIN_STATE_LOGGED_IN);
    char* token = nullptr;
    ASSERT_EQ(sso_get_auth_token(&token), SSO_ERROR_NONE);
    ASSERT_NE(token, nullptr);
    std::free(token);  // a heap copy
    int agreed = -1;
    ASSERT_EQ(sso_get_term_state("user_game_tc", &agreed), SSO_ERROR_NONE);
    EXPECT_TRUE(agreed == 0 || agreed == 1) << agreed;
}

void OnScreen(void* userData, int result, sso_popup_state state)
{
    static_cast<CallbackRecord*>(userData)->Add(state, result, "");
}

TEST(Signin, UnknownScreensAreRefusedWithoutACallback)
{
    static CallbackRecord screens;
    EXPECT_EQ(sso_show(12345, 0, "velt.conformance", OnScreen, &screens), SSO_ERROR_FAILED);
    // A screen that is shown reports SHOWING on the service's thread; its
    // arrival also tells that the refused one did not call back before it.
    static CallbackRecord shown;
    shown.CallStarts();
    const int answer = sso_show(SSO_SCREEN_GAME_TERMS, 0, "velt.conformance", OnScreen, &shown);
    shown.CallReturned();
    ASSERT_EQ(answer, SSO_ERROR_NONE);
    ASSERT_TRUE(shown.WaitFor(1)) << "no SSO_POPUP_STATE_SHOWING";
    const Arrival first = shown.Arrivals().front();
    EXPECT_EQ(first.nType, SSO_POPUP_STATE_SHOWING);
    EXPECT_FALSE(first.bInsideCall) << "called back inside sso_show";
    EXPECT_NE(first.thread, std::this_thread::get_id());
    EXPECT_TRUE(screens.Arrivals().empty());
}

void OnIdentity(void* userData, int result, char* birthday, char* identifyUrl)
{
    // The strings are valid only during the callback: copy them now.
    static_cast<CallbackRecord*>(userData)->Add(0, result, birthday != nullptr ? birthday : "");
}

TEST(Signin, IdentityQueryIsAnsweredOnceLater)
{
    static CallbackRecord identity;
    identity.CallStarts();
    ASSERT_EQ(sso_identify_current_user_info(OnIdentity, &identity), SSO_ERROR_NONE);
    identity.CallReturned();
    ASSERT_TRUE(identity.WaitFor(1)) << "the identity query was not answered";
    const Arrival answer = identity.Arrivals().front();
    EXPECT_FALSE(answer.bInsideCall) << "called back inside sso_identify_current_user_info";
    EXPECT_NE(answer.thread, std::this_thread::get_id());
    EXPECT_EQ(answer.nValue, 0);
}

}  // namespace
}  // namespace veltconformance
