#pragma once
// Reads the gameplay configuration files (a JSON array of objects, one record
// each) and offers the typed member reads shared by the game's JSON code: they
// answer a default for a missing key or a value of the wrong type instead of
// tripping over it.
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "game/IJsonParser.h"

class JsonUtil {
public:
    // Parses a whole file, found through the search paths, into `document`.
    // A missing file or malformed text is logged with the file name; false.
    static bool readDocument(const std::string& path, rapidjson::Document& document);
    // Parses a text; a malformed one is logged under `what`; false.
    static bool parseText(const std::string& text, rapidjson::Document& document, const char* what);

    // One record per element of the file's top-level array, in file order,
    // skipping the elements the parser refuses. A missing or malformed file,
    // or one that is not an array, gives an empty list (and a log line); the
    // numbers the parser refused through its `numbers` are logged in one line.
    template <class Record>
    static std::vector<std::unique_ptr<Record>> read(const std::string& path, IJsonParser<Record>& parser)
    {
        std::vector<std::unique_ptr<Record>> records;
        rapidjson::Document document;
        if (!readDocument(path, document)) return records;
        if (!document.IsArray()) {
            logNotAnArray(path);
            return records;
        }
        parser.numbers.reset(path);
        for (const rapidjson::Value& element : document.GetArray()) {
            if (Record* record = parser.parse(element)) records.emplace_back(record);
        }
        parser.numbers.report();
        return records;
    }

    // Member reads; `object` may be any value (a non-object has no members).
    static const rapidjson::Value* getMember(const rapidjson::Value& object, const char* key);
    static bool hasNumber(const rapidjson::Value& object, const char* key);
    static bool hasString(const rapidjson::Value& object, const char* key);
    // Whole numbers outside the 32-bit range are clamped; fractions truncated.
    static int getInt(const rapidjson::Value& object, const char* key, int defaultValue);
    static float getFloat(const rapidjson::Value& object, const char* key, float defaultValue);
    static double getDouble(const rapidjson::Value& object, const char* key, double defaultValue);
    static std::string getString(const rapidjson::Value& object, const char* key, const std::string& defaultValue);
    // True exactly when the member is the JSON value true.
    static bool isTrue(const rapidjson::Value& object, const char* key);
    // The member when it is an array (or an object), else null.
    static const rapidjson::Value* getArray(const rapidjson::Value& object, const char* key);
    static const rapidjson::Value* getObject(const rapidjson::Value& object, const char* key);

    // A number value read as a 32-bit integer (clamped, truncated).
    static int toInt(const rapidjson::Value& value);

private:
    static void logNotAnArray(const std::string& path);
};
