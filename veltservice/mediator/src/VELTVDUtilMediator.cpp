/*
 * Serves device utility requests. CallVDUtilAPI looks "func" up in a static table of lambdas that
 * call private members, and wraps each answer in the standard envelope. One member reads a
 * home-screen app list file as JSON and reports whether an app is already listed and whether the
 * list exceeds its limit. Another deletes a capture file only when it lies inside the capture
 * directory. A mutex-guarded map counts connections per app id, and construction either empties
 * the capture directory of .jpeg files or creates it.
 */
#include "VELTVDUtilMediator.h"

#include <sys/stat.h>
#include <tzplatform_config.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "VELTCaptureFolder.h"
#include "VELTEnvelope.h"
#include "VELTDispatch.h"
#include "VELTJsonMember.h"
#include "VELTJsonText.h"
#include "VELTLog.h"

namespace fs = std::filesystem;

namespace {

// Joined onto TZ_SYS_ROOT. The trailing slash lets entry names be appended directly, and it makes
// parent_path() of "/r/tmp/rerivudo/" give "/r/tmp/rerivudo", so two parent_path() calls in
// m_resetInternalCapturePath reach "/r/tmp".
const char kCaptureDir[] = "tmp/rerivudo/";  // under TZ_SYS_ROOT
const char kCaptureExtension[] = ".jpeg";
const char kHomeListFile[] = "owner/share/dornapps/first_screen/localAppList.txt";  // under TZ_SYS_HOME
const char kRerivudoVersion[] = "20221013.1";
// A list of 43 or more entries reports bExceedMaxCount "yes"; exactly 42 still reports "no".
const Json::ArrayIndex kHomeRowMax = 42;
// Chunk size only; ReadWholeFile keeps reading until fread returns 0, so larger files are read
// whole.
const size_t kReadBlockBytes = 1024;

// Turns a null from tzplatform_mkpath into an empty string, so callers never build a std::string
// from null.
std::string PlatformPath(tzplatform_variable id, const char* path)
{
    const char* pPath = tzplatform_mkpath(id, path);
    return pPath != nullptr ? pPath : "";
}

// Deleter for unique_ptr, so the file is closed on every return from ReadWholeFile.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Appends to pText without clearing it and returns false only when fopen fails; a read error ends
// the loop like end of file and keeps the text read so far.
bool ReadWholeFile(const std::string& strPath, std::string* pText)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(strPath.c_str(), "r"));
    if (!file) {
        return false;
    }
    char block[kReadBlockBytes];
    size_t nRead = 0;
    while ((nRead = std::fread(block, 1, sizeof(block), file.get())) > 0) {
        pText->append(block, nRead);
    }
    return true;
}

// Copies jsonAnswer into a new value before VELTAnswer wraps it.
Json::Value Envelope(const std::string& strFunc, const Json::Value& jsonAnswer)
{
    return VELTAnswer(strFunc, Json::Value(jsonAnswer));
}

}  // namespace

CVELTVDUtilMediator::CVELTVDUtilMediator()
{
    VELT_LOGI("CVELTVDUtilMediator::CVELTVDUtilMediator IN");
    // Runs on every construction, so captures left by an earlier instance are cleared.
    m_resetInternalCapturePath();
}

CVELTVDUtilMediator::~CVELTVDUtilMediator() = default;

Json::Value CVELTVDUtilMediator::CallVDUtilAPI(action& act)
{
    VELT_LOGI("CVELTVDUtilMediator::CallBDAPI in");
    const Json::Value jsonRequest = act.jsonRequest;
    std::string strFunc;
    if (!getStringData(getMemberValue(jsonRequest, "func"), &strFunc)) {
        return VELTFuncErrorEnvelope();
    }
    VELT_LOGI("CVELTVDUtilMediator func = %s", strFunc.c_str());
    // A reference into the local copy jsonRequest, so it stays valid while the handler runs.
    const Json::Value& jsonParams = getMemberValue(jsonRequest, "params");

    using Handler = Json::Value (*)(CVELTVDUtilMediator&, const action&, const Json::Value&);
    // In the order the operation name is compared, with the line each logs at its end, if any.
    static const struct {
        const char* szFunc;
        Handler handler;
        // nullptr means nothing is logged after the handler; only IsAvailableAddToHome has none.
        const char* szEndLine;
    } kOperations[] = {
        {"IsAvailableAddToHome",
         [](CVELTVDUtilMediator& self, const action&, const Json::Value& params) {
             return self.m_IsAvailableAddToHome(params);
         },
         nullptr},
        {"DeleteCaptureFile",
         [](CVELTVDUtilMediator& self, const action&, const Json::Value& params) {
             return Json::Value(self.m_DeleteCaptureFile(params));
         },
         "[DeleteCaptureFile] !!!!!! END --"},
        {"GetRerivudoVersion",
         [](CVELTVDUtilMediator& self, const action&, const Json::Value&) {
             return Json::Value(self.m_GetRerivudoVersion());
         },
         "[GetRerivudoVersion] !!!!!! END --"},
        {"GetRerivudoConnectCount",
         [](CVELTVDUtilMediator& self, const action& act, const Json::Value&) {
             // The count is looked up by the caller identity carried in the action, not by any
             // request parameter.
             return Json::Value(self.m_GetRerivudoConnectCount(act.strCaller));
         },
         "[GetRerivudoConnectCount] !!!!!! END --"},
    };
    const auto* operation = VELTFindOperation(kOperations, strFunc);
    if (operation == nullptr) {
        return Json::Value();
    }
    // Each handler's answer is enveloped, including false and -1 results; only an unknown name
    // returns a bare null value.
    Json::Value jsonResult = Envelope(strFunc, operation->handler(*this, act, jsonParams));
    if (operation->szEndLine != nullptr) {
        VELT_LOGI("%s", operation->szEndLine);
    }
    return jsonResult;
}

// Starts from a failure answer (result -1, both flags "no") and returns it unchanged on a bad
// appId, an unopenable file or a parse failure. result becomes 0 only after parsing, and the scan
// stops at the first entry whose appId string equals the request's exactly.
Json::Value CVELTVDUtilMediator::m_IsAvailableAddToHome(const Json::Value& params)
{
    Json::Value jsonAnswer(Json::objectValue);
    jsonAnswer["result"] = -1;
    jsonAnswer["bExceedMaxCount"] = "no";
    jsonAnswer["bAppExist"] = "no";

    std::string strAppId;
    if (!getStringData(getMemberValue(params, "appId"), &strAppId)) {
        VELT_LOGE("[CVELTVDUtilMediator] appId fail, due to param error");
        return jsonAnswer;
    }
    VELT_LOGI("CVELTVDUtilMediator appId = %s", strAppId.c_str());

    std::string strText;
    if (!ReadWholeFile(PlatformPath(TZ_SYS_HOME, kHomeListFile), &strText)) {
        VELT_LOGE("[CVELTVDUtilMediator] file open fail");
        return jsonAnswer;
    }
    Json::Value jsonList;
    if (!VELTParseJson(strText, jsonList)) {
        VELT_LOGE("[CVELTVDUtilMediator]  json parse fail");
        return jsonAnswer;
    }
    // A list without a "data" array holds no applications.
    const Json::Value& data = getMemberValue(jsonList, "data");
    // A list whose "data" is absent or not an array counts as 0 entries, giving result 0 with both
    // flags "no".
    const Json::ArrayIndex nSize = data.isArray() ? data.size() : 0;
    VELT_LOGI("CVELTVDUtilMediator Elements size : %d", static_cast<int>(nSize));
    for (Json::ArrayIndex i = 0; i < nSize; ++i) {
        const Json::Value& appId = getMemberValue(data[i], "appId");
        if (appId.isString() && appId.asString() == strAppId) {
            VELT_LOGI("CVELTVDUtilMediator app already exist in firstscreen!!");
            jsonAnswer["bAppExist"] = "yes";
            break;
        }
    }
    if (nSize > kHomeRowMax) {
        jsonAnswer["bExceedMaxCount"] = "yes";
    }
    jsonAnswer["result"] = 0;
    return jsonAnswer;
}

bool CVELTVDUtilMediator::m_DeleteCaptureFile(const Json::Value& params)
{
    std::string strPath;
    // The return value is ignored; a missing filePath leaves strPath empty, and access rejects an
    // empty path.
    getStringData(getMemberValue(params, "filePath"), &strPath);
    // An unreadable path is refused before the capture directory is consulted; only a readable
    // file reaches RemovePath.
    if (access(strPath.c_str(), R_OK) != 0) {
        VELT_LOGE("[m_DeleteCaptureFile] !!!!!! FAIL - Check File Path!! [%s]", strPath.c_str());
        return false;
    }
    const VELTCaptureFolder folder(PlatformPath(TZ_SYS_ROOT, kCaptureDir));
    switch (folder.RemovePath(strPath)) {
    case VELTCaptureFolder::Removal::Removed:
        VELT_LOGI("[m_DeleteCaptureFile // rm [%s] Success]", strPath.c_str());
        return true;
    case VELTCaptureFolder::Removal::Outside:
        VELT_LOGE("[m_DeleteCaptureFile] refused, not inside the capture directory [%s]", strPath.c_str());
        return false;
    case VELTCaptureFolder::Removal::Failed:
    // Any other Removal value counts as a failure.
    default:
        VELT_LOGE("[m_DeleteCaptureFile // rm [%s] failed]", strPath.c_str());
        return false;
    }
}

std::string CVELTVDUtilMediator::m_GetRerivudoVersion()
{
    return kRerivudoVersion;
}

void CVELTVDUtilMediator::m_UpdateRerivudoConnectCount(std::string appID)
{
    VELT_LOGI("m_UpdateRerivudoConnectCount appID = %s", appID.c_str());
    std::lock_guard<std::mutex> lock(m_mapConnectCountMutex);
    // operator[] value-initializes a new count to 0, so an id's first update leaves it at 1.
    ++m_mapConnectCount[appID];  // a new id starts from 0
}

int32_t CVELTVDUtilMediator::m_GetRerivudoConnectCount(std::string appID)
{
    VELT_LOGI("m_GetRerivudoConnectCount appID = %s", appID.c_str());
    std::lock_guard<std::mutex> lock(m_mapConnectCountMutex);
    auto found = m_mapConnectCount.find(appID);
    // Unknown ids read as 0 without being inserted, so m_IsExistAppID stays false for them.
    return found != m_mapConnectCount.end() ? found->second : 0;
}

bool CVELTVDUtilMediator::m_IsExistAppID(std::string appID)
{
    std::lock_guard<std::mutex> lock(m_mapConnectCountMutex);
    return m_mapConnectCount.count(appID) != 0;
}

// When the folder opens, removes entries ending in ".jpeg" and leaves the rest; when it is
// refused, does nothing; otherwise creates the directory.
void CVELTVDUtilMediator::m_resetInternalCapturePath()
{
    const std::string strDir = PlatformPath(TZ_SYS_ROOT, kCaptureDir);
    const VELTCaptureFolder folder(strDir);
    if (folder.GetState() == VELTCaptureFolder::State::Open) {
        const std::string strExtension = kCaptureExtension;
        for (const std::string& name : folder.Entries()) {
            // The length test skips a name that is only the extension: "a.jpeg" is removed, while
            // ".jpeg" and "a.jpg" are kept.
            if (name.size() <= strExtension.size() ||
                name.compare(name.size() - strExtension.size(), std::string::npos, strExtension) != 0) {
                continue;
            }
            const std::string strEntry = strDir + name;
            if (folder.Remove(name)) {
                VELT_LOGI("[CVELTVDUtilMediator Initalize Files // rm -r :[%s] Success]", strEntry.c_str());
            } else {
                VELT_LOGE("[CVELTVDUtilMediator Initalize Files // rm -r :[%s] failed]", strEntry.c_str());
            }
        }
        return;
    }
    if (folder.GetState() == VELTCaptureFolder::State::Refused) {
        return;  // not ours to empty, nor to make anew
    }
    // The platform's folders above the capture directory may not exist yet.
    std::error_code ec;
    // Errors are caught in ec and ignored; the mkdir result alone decides which line is logged.
    fs::create_directories(fs::path(strDir).parent_path().parent_path(), ec);
    if (mkdir(strDir.c_str(), 0755) == 0) {
        VELT_LOGI("[CCSFFolderThumbAdapter mkdir():[%s] Success]", strDir.c_str());
    } else {
        VELT_LOGE("[CCSFFolderThumbAdapter mkdir():[%s] Fault]", strDir.c_str());
    }
}
