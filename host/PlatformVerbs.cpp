/*
 * Answers a {"platform": VERB} line by looking the verb up in a fixed table, checking that the
 * line holds only that verb's own members, and running its handler, which steers or reads the
 * virtual TV through veltemu calls. Most handlers answer with an object naming the verb and an ok
 * flag; observe answers with the observed name and its value. A refused merge or an unknown
 * observable throws CBadLine, which the caller turns into an error line.
 */
#include "PlatformVerbs.h"

#include <VirtualTV.h>

#include "LineMembers.h"
#include "NamedTable.h"

namespace {

// The longest "idle" wait a line may ask for: 600000 ms, ten minutes.
const int kMaxIdleWaitMs = 600000;

Json::Value Done(const char* verb, bool ok)
{
    Json::Value answer(Json::objectValue);
    answer["platform"] = verb;
    answer["ok"] = ok;
    return answer;
}

Json::Value Merge(const Json::Value& line)
{
    std::string error;
    if (!veltemu::MergeProfile(ObjectMember(line, "profile"), &error)) {
        throw CBadLine("merge refused: " + error);
    }
    return Done("merge", true);
}

Json::Value Observe(const Json::Value& line)
{
    const std::string what = StringMember(line, "what");
    Json::Value answer(Json::objectValue);
    // The value is written straight into the answer's "value" member. On failure the error quotes
    // the names veltemu::ObservableNames returns, so a script can see what it may ask for.
    if (!veltemu::Observe(what, &answer["value"])) {
        throw CBadLine("cannot observe \"" + what + "\"; known: " + QuotedNames(veltemu::ObservableNames()));
    }
    answer["observed"] = what;
    return answer;
}

Json::Value Reset(const Json::Value&)
{
    veltemu::Reset();
    return Done("reset", true);
}

// Lets a script know that every settings change so far has reached its subscribers.
Json::Value Idle(const Json::Value& line)
{
    const int timeout = static_cast<int>(OptionalIntMember(line, "timeout_ms", 0, kMaxIdleWaitMs, 10000));
    // timeout_ms is bounded to 0..kMaxIdleWaitMs and defaults to 10000 ms. The bool returned by
    // the wait becomes the answer's ok.
    return Done("idle", veltemu::WaitNotificationsIdle(timeout));
}

// A channel search in the TV service ends; the signal reaches its callbacks on
// the TV's notification thread ("idle" waits for it).
Json::Value ChannelSearch(const Json::Value&)
{
    veltemu::FinishChannelSearch();
    return Done("channel_search", true);
}

struct PlatformVerb {
    const char* name;
    Json::Value (*run)(const Json::Value& line);
    const char* members;  // besides "platform" and "tag"
};

// Each members string lists names separated by spaces and is handed to ExpectOnlyMembers. An empty
// string means the verb takes nothing beyond platform and tag.
const PlatformVerb kVerbs[] = {
    {"merge", Merge, "profile"},
    {"observe", Observe, "what"},
    {"reset", Reset, ""},
    {"idle", Idle, "timeout_ms"},
    {"channel_search", ChannelSearch, ""},
};

}  // namespace

std::optional<Json::Value> HandlePlatformVerb(const Json::Value& line, HostRuntime&)
{
    const std::string name = StringMember(line, "platform");
    // RequireByName returns a reference, so a name that is not in kVerbs cannot reach a null
    // handler.
    const PlatformVerb& verb = RequireByName(kVerbs, name, "platform verb");
    ExpectOnlyMembers(line, "platform", name, verb.members);
    return verb.run(line);
}

std::vector<std::string> PlatformVerbNames()
{
    return NamesOf(kVerbs);
}
