/*
 * Turns a call line into an action record and runs the entry point named by "call". The line may
 * hold only "call", "caller" and "request". An unknown name throws CBadLine, listing every known
 * name. The answer is {"answer": result, "call": name}.
 */
#include "CallTable.h"

#include "EntryPoints.h"
#include "LineMembers.h"
#include "NamedTable.h"

const char* const kCallMembers = "request caller";

std::optional<Json::Value> HandleCall(Json::Value& line, HostRuntime&)
{
    const std::string name = StringMember(line, "call");
    const VELTEntryPoint entry = FindEntryPoint(name);
    if (entry == nullptr) {
        throw CBadLine("unknown call \"" + name + "\"; known: " + QuotedNames(EntryPointNames()));
    }
    ExpectOnlyMembers(line, "call", "", kCallMembers);
    action act;
    act.nReserved = 0;
    act.strCaller = OptionalStringMember(line, "caller", "");
    act.jsonRequest = TakeOptionalObjectMember(line, "request");
    act.jsonReserved = Json::Value();

    Json::Value answer(Json::objectValue);
    answer[Json::StaticString("answer")] = entry(act);
    answer[Json::StaticString("call")] = name;
    return answer;
}

