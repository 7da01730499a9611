/*
 * Parses JSON text into a rapidjson document with a limit on nesting. The reader sends its events
 * to DepthLimitedHandler, which passes them to the document and refuses an array or object opened
 * too deep. Populate then turns the collected events into the document's value. On success the
 * error text is emptied; on failure the document is null and the error gives a reason and an
 * offset.
 */
#include "engine/core/JsonParser.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace stage {

namespace {

// Hands every event on to the document, counting how deep the open arrays
// and objects go; past the limit it stops the reader.
class DepthLimitedHandler {
public:
    DepthLimitedHandler(rapidjson::Document& document, int maxDepth) : _document(document), _maxDepth(maxDepth) {}

    // Returning false from an event stops the reader, so the document's own answer is passed back.
    bool Null() { return _document.Null(); }
    bool Bool(bool b) { return _document.Bool(b); }
    bool Int(int i) { return _document.Int(i); }
    bool Uint(unsigned u) { return _document.Uint(u); }
    bool Int64(int64_t i) { return _document.Int64(i); }
    bool Uint64(uint64_t u) { return _document.Uint64(u); }
    bool Double(double d) { return _document.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy)
    {
        return _document.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        return _document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return _document.Key(text, length, copy); }
    // The depth is checked first, so the document never sees the container that breaks the limit.
    bool StartObject() { return open() && _document.StartObject(); }
    bool EndObject(rapidjson::SizeType members)
    {
        --_depth;
        return _document.EndObject(members);
    }
    bool StartArray() { return open() && _document.StartArray(); }
    bool EndArray(rapidjson::SizeType elements)
    {
        --_depth;
        return _document.EndArray(elements);
    }

    bool tooDeep() const { return _tooDeep; }

private:
    bool open()
    {
        // Arrays and objects share one count. With a limit of 2, [[1]] passes and the third
        // bracket of [[[1]]] stops; with 0 only a bare value passes.
        if (++_depth <= _maxDepth) return true;
        _tooDeep = true;
        return false;
    }

    rapidjson::Document& _document;
    const int _maxDepth;
    int _depth = 0;
    // Tells a stop at the limit apart from a syntax error, as the reader reports only that the
    // handler ended the parse.
    bool _tooDeep = false;
};

} // namespace

bool JsonParser::parse(const char* text, std::size_t length, rapidjson::Document& document, std::string& error,
                       int maxDepth)
{
    // The length bounds the input, so the text needs no terminating zero.
    rapidjson::MemoryStream bytes(text, length);
    // This wrapper skips a UTF-8 byte order mark at the start.
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
    DepthLimitedHandler handler(document, maxDepth);
    rapidjson::ParseResult result;
    // The iterative reader keeps its own stack on the heap, never the call stack.
    auto generator = [&](rapidjson::Document&) {
        rapidjson::Reader reader;
        result = reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
        return !result.IsError();
    };
    document.Populate(generator);
    if (!result.IsError()) {
        error.clear();
        return true;
    }
    // A failed Populate leaves the former value in place, so it is cleared here.
    document.SetNull();
    if (handler.tooDeep()) {
        error = "nested deeper than " + std::to_string(maxDepth) + " levels at offset " +
                std::to_string(result.Offset());
    } else {
        error = std::string(rapidjson::GetParseError_En(result.Code())) + " at offset " +
                std::to_string(result.Offset());
    }
    return false;
}

} // namespace stage
