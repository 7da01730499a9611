#pragma once
// Turns one element of a configuration file's top-level array into a record of
// the file's own type; each configuration singleton nests one.
#include <rapidjson/document.h>

#include "game/JsonNumberCheck.h"

template <class Record>
class IJsonParser {
public:
    virtual ~IJsonParser() = default;
    // A newly allocated record, or null to skip the element.
    virtual Record* parse(const rapidjson::Value& value) = 0;

    // Range-checked reads of the file being read: JsonUtil::read() names the
    // file before the first record and reports the refused numbers after
    // the last.
    JsonNumberCheck numbers;
};
