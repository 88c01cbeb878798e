// An object of fixed keys made once and copied for each answer: jsoncpp's
// insertion costs a map search and a node per member, a copy of the whole map
// a fraction of that. Any thread: the shape is only read.
#ifndef VELT_COMMON_JSON_SHAPE_H
#define VELT_COMMON_JSON_SHAPE_H

#include <json/json.h>

#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <utility>

class CVELTJsonShape {
public:
    // keys: literals (copies share them), in jsoncpp's order, ascending, since
    // Make fills the members in that order without looking each one up.
    explicit CVELTJsonShape(std::initializer_list<const char*> keys)
        : m_shape(Json::objectValue)
    {
        const char* previous = nullptr;
        for (const char* key : keys) {
            if (previous != nullptr && std::strcmp(previous, key) >= 0) {
                throw std::invalid_argument("shape keys out of order");
            }
            m_shape[Json::StaticString(key)] = Json::Value();
            previous = key;
        }
    }

    // The object with one value per key, given in the keys' order.
    template <class... Values>
    Json::Value Make(Values&&... values) const
    {
        static_assert(sizeof...(Values) > 0, "a value per key");
        if (sizeof...(Values) != m_shape.size()) {
            throw std::invalid_argument("a value per key");
        }
        Json::Value object = m_shape;
        Json::Value::iterator member = object.begin();
        ((*member = std::forward<Values>(values), ++member), ...);
        return object;
    }

private:
    Json::Value m_shape;
};

#endif
