// Base of every mediator: one lazily created instance per class, kept for the
// life of the process. Any thread; creation is serialised by the class's mutex,
// the fast path is an acquire load.
#ifndef VELT_COMMON_SINGLETON_H
#define VELT_COMMON_SINGLETON_H

#include "VELTExport.h"

#include <atomic>
#include <mutex>

#include "VELTLog.h"

template <class T>
class VELT_API CVELTSingleton {
public:
    static T* GetInstance()
    {
        VELT_LOGI("GetInstance in");
        T* pInstance = m_pInstance.load(std::memory_order_acquire);
        if (pInstance != nullptr) {
            return pInstance;
        }
        VELT_LOGI("GetInstance in 000");
        std::lock_guard<std::mutex> lock(m_Singleton_mutex);
        VELT_LOGI("GetInstance in 111");
        pInstance = m_pInstance.load(std::memory_order_relaxed);
        if (pInstance == nullptr) {
            VELT_LOGI("GetInstance 222");
            pInstance = new T;  // a throwing constructor leaves m_pInstance null
            m_pInstance.store(pInstance, std::memory_order_release);
            VELT_LOGI("GetInstance 333");
        }
        return pInstance;
    }

protected:
    CVELTSingleton() = default;
    ~CVELTSingleton() = default;

    static std::atomic<T*> m_pInstance;
    static std::mutex m_Singleton_mutex;
};

template <class T>
std::atomic<T*> CVELTSingleton<T>::m_pInstance{nullptr};

template <class T>
std::mutex CVELTSingleton<T>::m_Singleton_mutex;

#endif
