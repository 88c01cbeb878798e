// Builds the message objects used as answers by several mediators. Stateless.
#ifndef VELT_COMMON_CREATE_MESSAGE_H
#define VELT_COMMON_CREATE_MESSAGE_H

#include "VELTExport.h"

#include <json/json.h>
#include <net_connection.h>

#include <string>

class VELT_API CVELTCreateMessage {
public:
    CVELTCreateMessage();
    virtual ~CVELTCreateMessage();

    // The strings are taken by value, so each call copies its arguments.
    Json::Value CreateMessage(int code, std::string data, std::string errorName, std::string errorMessage);
    // Takes a connection_type_e status and a connection-type text on top of the code, error name
    // and error message.
    Json::Value CreateNetworkMessage(int code, connection_type_e status, std::string errorName,
                                     std::string errorMessage, std::string connectionType);
};

#endif
