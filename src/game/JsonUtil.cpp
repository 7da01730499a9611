/*
 * Turns JSON files and texts into rapidjson documents and reads typed members out of them. Text
 * goes from readDocument through parseText to JsonParser, and a failure is logged and answered
 * with false. The member reads go through getMember, which answers null for a missing key or a
 * non-object, and they check the value's type before using it. No state is kept between calls.
 */
#include "game/JsonUtil.h"

#include <cmath>
#include <limits>

#include "engine/core/JsonParser.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

using namespace stage;

bool JsonUtil::readDocument(const std::string& path, rapidjson::Document& document)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(path)) {
        STAGE_LOG_WARN("JsonUtil: %s not found", path.c_str());
        // Empties a document the caller may be reusing, so that an earlier file's records are not
        // taken for this one's.
        document.SetNull();
        return false;
    }
    return parseText(files->getStringFromFile(path), document, path.c_str());
}

bool JsonUtil::parseText(const std::string& text, rapidjson::Document& document, const char* what)
{
    std::string error;
    if (!JsonParser::parse(text, document, error)) {
        STAGE_LOG_ERROR("JsonUtil: %s is not valid JSON (%s)", what, error.c_str());
        return false;
    }
    return true;
}

void JsonUtil::logNotAnArray(const std::string& path)
{
    STAGE_LOG_ERROR("JsonUtil: %s does not hold an array of records", path.c_str());
}

// The pointer leads into the document that owns `object` and is valid only while that document
// lives unchanged. The object test comes first because FindMember requires an object.
const rapidjson::Value* JsonUtil::getMember(const rapidjson::Value& object, const char* key)
{
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

bool JsonUtil::hasNumber(const rapidjson::Value& object, const char* key)
{
    const rapidjson::Value* value = getMember(object, key);
    return value && value->IsNumber();
}

bool JsonUtil::hasString(const rapidjson::Value& object, const char* key)
{
    const rapidjson::Value* value = getMember(object, key);
    return value && value->IsString();
}

int JsonUtil::toInt(const rapidjson::Value& value)
{
    if (value.IsInt()) return value.GetInt();
    if (!value.IsNumber()) return 0;
    double number = std::trunc(value.GetDouble());
    if (std::isnan(number)) return 0;
    // The limits are tested before the cast, since converting a double outside the int range is
    // undefined: 3000000000.0 gives 2147483647, while -2.7, already truncated to -2, is cast as it
    // is.
    if (number >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (number <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(number);
}

int JsonUtil::getInt(const rapidjson::Value& object, const char* key, int defaultValue)
{
    const rapidjson::Value* value = getMember(object, key);
    return value && value->IsNumber() ? toInt(*value) : defaultValue;
}

float JsonUtil::getFloat(const rapidjson::Value& object, const char* key, float defaultValue)
{
    return static_cast<float>(getDouble(object, key, defaultValue));
}

double JsonUtil::getDouble(const rapidjson::Value& object, const char* key, double defaultValue)
{
    const rapidjson::Value* value = getMember(object, key);
    return value && value->IsNumber() ? value->GetDouble() : defaultValue;
}

std::string JsonUtil::getString(const rapidjson::Value& object, const char* key, const std::string& defaultValue)
{
    const rapidjson::Value* value = getMember(object, key);
    if (!value || !value->IsString()) return defaultValue;
    // The length is passed because a JSON string may contain a zero character, where a plain C
    // string would end.
    return std::string(value->GetString(), value->GetStringLength());
}

bool JsonUtil::isTrue(const rapidjson::Value& object, const char* key)
{
    const rapidjson::Value* value = getMember(object, key);
    return value && value->IsTrue();
}

const rapidjson::Value* JsonUtil::getArray(const rapidjson::Value& object, const char* key)
{
    const rapidjson::Value* value = getMember(object, key);
    return value && value->IsArray() ? value : nullptr;
}

const rapidjson::Value* JsonUtil::getObject(const rapidjson::Value& object, const char* key)
{
    const rapidjson::Value* value = getMember(object, key);
    return value && value->IsObject() ? value : nullptr;
}
