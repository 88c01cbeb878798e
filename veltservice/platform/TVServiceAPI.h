// TV-service middleware: sources, windows, services (channels), the TV mode
// and video control. Reached through the TVServiceAPI factory; the proxies it
// hands out stay valid until destroyed through it. Any thread may call any
// operation; the middleware serialises them itself.
#ifndef VELT_PLATFORM_TVSERVICEAPI_H
#define VELT_PLATFORM_TVSERVICEAPI_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Window profile of a proxy.
enum EProfile : int { PROFILE_MAIN = 1, PROFILE_SUB = 101 };

// TV-service source; 0 is the tuner, valid sources are 0 .. SOURCE_TYPE_MAX. The
// underlying type is fixed: callers pass numbers from requests, valid or not.
enum ESource : int { SOURCE_TYPE_TV = 0, SOURCE_TYPE_MAX = 31 };

enum ESourceState : int { SOURCE_STATE_NONE = -1, SOURCE_STATE_INACTIVE = 0, SOURCE_STATE_ACTIVE = 1 };

// Service-record tags (0 .. SERVICE_DATA_TAG_COUNT - 1); the ones callers name.
typedef int EServiceDataTag;
enum {
    SERVICE_DATA_CHANNEL_NUMBER = 2,
    SERVICE_DATA_SERVICE_ID = 12,
    SERVICE_DATA_MAJOR_NUMBER = 13,
    SERVICE_DATA_MINOR_NUMBER = 14,
    SERVICE_DATA_TAG_COUNT = 122
};

typedef unsigned long long TCServiceId;
const TCServiceId TC_SERVICE_ID_INVALID = ~0ULL;

// A search: the tags to fetch and the conditions that must all hold.
class TCCriteriaHelper {
public:
    enum class ValueKind { Int, Text, U64 };
    struct Condition {
        EServiceDataTag tag;
        ValueKind kind;
        long long nValue;        // Int
        std::string strValue;    // Text
        unsigned long long u64;  // U64
    };

    void Fetch(EServiceDataTag tag) { m_fetch.push_back(tag); }
    void Where(EServiceDataTag tag, int value) { m_where.push_back({tag, ValueKind::Int, value, {}, 0}); }
    void Where(EServiceDataTag tag, const std::string& value)
    {
        m_where.push_back({tag, ValueKind::Text, 0, value, 0});
    }
    void Where(EServiceDataTag tag, const unsigned long long& value)
    {
        m_where.push_back({tag, ValueKind::U64, 0, {}, value});
    }

    const std::vector<EServiceDataTag>& FetchTags() const { return m_fetch; }
    const std::vector<Condition>& Conditions() const { return m_where; }

private:
    std::vector<EServiceDataTag> m_fetch;
    std::vector<Condition> m_where;
};

// The values of one service record, by tag. A tag holds a number or bytes
// (8-bit text, or UCS-2 big-endian text for the character-array tags).
class TCServiceData {
public:
    void SetNumber(EServiceDataTag tag, unsigned long long value) { m_values[tag] = {true, value, {}}; }
    void SetBytes(EServiceDataTag tag, std::string bytes) { m_values[tag] = {false, 0, std::move(bytes)}; }
    void Clear() { m_values.clear(); }
    bool Has(EServiceDataTag tag) const { return m_values.count(tag) != 0; }

    // Numeric reads: false when the tag holds no number. Narrower types take
    // the low bits, as the middleware stores them.
    template <typename T>
    bool Get(EServiceDataTag tag, T& out) const
    {
        auto it = m_values.find(tag);
        if (it == m_values.end() || !it->second.bNumber) {
            return false;
        }
        out = static_cast<T>(it->second.nValue);
        return true;
    }
    // Text reads: 8-bit text, or the raw bytes of a character array.
    bool Get(EServiceDataTag tag, std::string& out) const
    {
        auto it = m_values.find(tag);
        if (it == m_values.end() || it->second.bNumber) {
            return false;
        }
        out = it->second.bytes;
        return true;
    }
    // Copies at most size bytes; false when the tag holds no bytes.
    bool Get(EServiceDataTag tag, char* out, unsigned size) const
    {
        auto it = m_values.find(tag);
        if (it == m_values.end() || it->second.bNumber || out == nullptr) {
            return false;
        }
        const std::string& bytes = it->second.bytes;
        const std::size_t n = bytes.size() < size ? bytes.size() : size;
        bytes.copy(out, n);
        return true;
    }
    // Byte length of a character array; 0 when the tag holds none.
    unsigned GetLength(EServiceDataTag tag) const
    {
        auto it = m_values.find(tag);
        return it == m_values.end() || it->second.bNumber ? 0u : static_cast<unsigned>(it->second.bytes.size());
    }
    std::vector<EServiceDataTag> Tags() const
    {
        std::vector<EServiceDataTag> tags;
        for (const auto& entry : m_values) {
            tags.push_back(entry.first);
        }
        return tags;
    }

private:
    struct Value {
        bool bNumber;
        unsigned long long nValue;
        std::string bytes;
    };
    std::map<EServiceDataTag, Value> m_values;
};

// A service handle as navigation hands it out and takes it back.
struct TCService {
    TCServiceId nServiceId = TC_SERVICE_ID_INVALID;
};

// Antenna and service mode; -1 until read.
struct TSTvMode {
    TSTvMode() = default;
    TSTvMode(int antenna, int service) : antennaMode(antenna), serviceMode(service) {}
    int antennaMode = -1;
    int serviceMode = -1;
};

class ISourceControl {
public:
    virtual ~ISourceControl() = default;
    // 1 when read; state SOURCE_STATE_NONE while no TV source is active.
    virtual int GetSourceState(ESourceState& state) = 0;
    // > 0 when read.
    virtual int GetCurrentSource(ESource& source) = 0;
    // >= 0 when switched.
    virtual int SetSource(ESource source, const std::string& appId) = 0;
    virtual int SetSource(ESource source, TCServiceId serviceId, const std::string& appId) = 0;
    // >= 1 when the TV service was deactivated.
    virtual int DeactivateSource() = 0;
};

class IServiceNavigation {
public:
    virtual ~IServiceNavigation() = default;
    // >= 1 when searched; list holds the matches in channel order, first the first of them.
    virtual int GetServiceList(const TCCriteriaHelper& criteria, std::vector<TCServiceData>& list,
                               TCService& first, int reserved1, int reserved2) = 0;
    // >= 1 when a service was found.
    virtual int GetOptimumService(const TCCriteriaHelper& criteria, TCServiceData& data, TCService& service) = 0;
    // >= 1 when tuned.
    virtual int SetService(const TCService& service, int reserved1, int reserved2, const std::string& appId) = 0;
    virtual int SetService(TCServiceId serviceId, int reserved1, int reserved2, const std::string& appId) = 0;
    // >= 1 when done.
    virtual int GetTvMode(TSTvMode& mode) = 0;
    virtual int SetTvMode(const TSTvMode& mode, const std::string& appId) = 0;
};

class IService {
public:
    virtual ~IService() = default;
    // >= 1 when found; data holds the fetched tags of the first match.
    virtual int FindService(const TCCriteriaHelper& criteria, TCServiceData& data, int limit) = 0;
};

class IVideoControl {
public:
    virtual ~IVideoControl() = default;
    // >= 1 when read.
    virtual int GetPictureSize(int& size) = 0;
};

// Signals the middleware sends to registered users.
enum ETVServiceSignal : int { SIGNAL_SEARCH_CHANNEL_DONE = 18 };

// Called on the middleware's own notification thread; must not block. The
// return value is the user's acknowledgement (1).
typedef int (*TVServiceSignalCallback)(int signal, int profile, int id, void* data, void* userdata);

class TVServiceAPI {
public:
    // Registers a callback for every signal; the same (callback, userdata)
    // registered twice is kept once. 0 when registered.
    static int RegisterSignalCallback(TVServiceSignalCallback callback, void* userdata);
    static int UnregisterSignalCallback(TVServiceSignalCallback callback, void* userdata);
    // 0 and a proxy when made.
    static int CreateSourceControl(int profile, int reserved, ISourceControl*& out);
    static int CreateServiceNavigation(int profile, int reserved, IServiceNavigation*& out);
    static int CreateVideoControl(int profile, int reserved, IVideoControl*& out);
    // The middleware's service proxy for this process; it stays valid after Destroy.
    static int CreateService(IService*& out);
    static int DestroySourceControl(ISourceControl* proxy);
    static int DestroyServiceNavigation(IServiceNavigation* proxy);
    static int DestroyVideoControl(IVideoControl* proxy);
    // Ends the caller's use of the middleware; proxies other users hold stay valid.
    static int Destroy();
};

class TCNavigationModeHelper {
public:
    // Criteria for the best service of a major/minor number; true when built.
    static bool GetOptimumCriteria(unsigned short major, unsigned short minor, TCCriteriaHelper& criteria,
                                   int mode);
};

#endif
