#pragma once

#include "platform/DayCountDateTime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVarLengthArray>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

// The program's own small JSON library.  Every scalar is kept as the text it was read
// from; texts are 8-bit (Windows-1252) bytes and are never converted here.

// Raised by the scalar accessors when a text cannot be read as the asked type.  Callers
// catch it per value or per section; it is one of the two exceptions that cross parts.
class EJSONInvalidAccess : public std::runtime_error
{
public:
    EJSONInvalidAccess(const char* accessor, QByteArrayView text);
};

class TJSONData
{
public:
    TJSONData() = default;
    explicit TJSONData(QByteArrayView bytes) : text(bytes.toByteArray()) {}
    // A copy holds bytes of its own: an item read by a parser refers to the parser's text.
    TJSONData(const TJSONData& other) : text(other.text.constData(), other.text.size()) {}
    TJSONData& operator=(const TJSONData& other);
    TJSONData(TJSONData&&) noexcept = default;
    TJSONData& operator=(TJSONData&&) noexcept = default;

    QByteArray asString() const { return QByteArray(text.constData(), text.size()); }
    // "true" or "false" in any letter case.
    bool asBoolean() const;
    // A decimal integer in the 32-bit signed range.
    std::int64_t asInteger() const;
    // Decimal point and optional exponent, whatever the locale.
    double asFloat() const;
    // "hh:nn[:ss]"; from a text holding both T and Z, the part between the first of each.
    TDateTime asTime() const;
    // "yyyy-mm-ddThh:nn:ss"; what follows the seconds (fractions, Z, an offset) is ignored.
    TDateTime asDateTime() const;

private:
    friend class TJSONWalk;

    // Bytes of a parser's text, not copied: every item of a large file would otherwise
    // be an allocation of its own.
    static TJSONData referring(QByteArrayView bytes);

    QByteArrayView view() const { return QByteArrayView(text); }

    QByteArray text;
};

// A named value: one item for a scalar member, one per element for an array of scalars.
class TJSONValue
{
public:
    explicit TJSONValue(QByteArray valueName) : name(std::move(valueName)) {}
    TJSONValue(QByteArray valueName, TJSONData firstItem);
    TJSONValue(const TJSONValue&) = delete;
    TJSONValue& operator=(const TJSONValue&) = delete;
    TJSONValue(TJSONValue&&) noexcept = default;
    TJSONValue& operator=(TJSONValue&&) noexcept = default;

    const QByteArray& getName() const { return name; }

    // Pointers from getItem stay valid until the next addItem.
    void addItem(TJSONData item) { items.push_back(std::move(item)); }
    int getCount() const { return int(items.size()); }
    const TJSONData* getItem(int index) const;

    // Read item 0; a value without items reads as an empty text.
    QByteArray asString() const;
    bool asBoolean() const { return first().asBoolean(); }
    std::int64_t asInteger() const { return first().asInteger(); }
    double asFloat() const { return first().asFloat(); }
    TDateTime asTime() const { return first().asTime(); }
    TDateTime asDateTime() const { return first().asDateTime(); }

private:
    const TJSONData& first() const;

    QByteArray name;
    // Nearly every value holds a single scalar; keeping it inline saves an allocation.
    QVarLengthArray<TJSONData, 1> items;
};

struct TJSONNodes;

// A named object (unnamed as an element of an array of objects).  Members keep their
// order, and members of the same name all stay; a lookup finds the last of them.
class TJSONObject
{
public:
    explicit TJSONObject(QByteArray objectName) : name(std::move(objectName)) {}
    TJSONObject(const TJSONObject&) = delete;
    TJSONObject& operator=(const TJSONObject&) = delete;
    TJSONObject(TJSONObject&&) noexcept = default;
    TJSONObject& operator=(TJSONObject&&) noexcept = default;

    const QByteArray& getName() const { return name; }

    bool hasValue(QByteArrayView valueName) const { return getValue(valueName) != nullptr; }
    bool hasObject(QByteArrayView objectName) const { return getObject(objectName) != nullptr; }
    const TJSONValue* getValue(QByteArrayView valueName) const;
    const TJSONObject* getObject(QByteArrayView objectName) const;

    // Walks the elements of an array of objects.
    int getObjectCount() const { return objectCount; }
    const TJSONObject* getObjectAt(int index) const;

private:
    friend class TJSONWalk;

    QByteArray name;
    // Its values, and the positions of its child objects, stand side by side in the nodes
    // of the parser that read it.
    const TJSONNodes* nodes = nullptr;
    int firstValue = 0;
    int valueCount = 0;
    int firstObject = 0;
    int objectCount = 0;
};

// Every value and object that one parser read: the values of each object side by side,
// and the positions in `objects` of each object's child objects.
struct TJSONNodes
{
    std::vector<TJSONValue> values;
    std::vector<TJSONObject> objects;
    std::vector<int> children;
};

// Reads a root object or a root array of objects into itself (named "root").  It never
// raises: malformed input sets `error`, and the tree is then to be ignored.  Everything
// read lives as long as the parser.
class TJSONParser : public TJSONObject
{
public:
    // Deeper nesting is refused, so that hostile input cannot exhaust the stack.
    static constexpr int maxDepth = 200;

    explicit TJSONParser(QByteArrayView input);
    TJSONParser(TJSONParser&&) = delete;
    TJSONParser& operator=(TJSONParser&&) = delete;

    bool error = false;

private:
    // The input without blanks outside strings; strings are unescaped in place.
    QByteArray text;
    TJSONNodes nodes;
};

// Appends elements to a text, either compact or one element per line with two blanks of
// indentation per level (lines ending CR LF).  Names are written as given, texts escaped.
class TJSONBuilder
{
public:
    // Set right after construction.
    bool lineMode = false;

    void beginObject();
    void beginNamedObject(QByteArrayView name);
    void endObject();
    void beginArray();
    void beginNamedArray(QByteArrayView name);
    void endArray();

    void addString(QByteArrayView name, QByteArrayView text);
    // 0 false, 1 true; any other byte writes nothing.
    void addBoolean(QByteArrayView name, std::uint8_t flag);
    // Kind 0 "hh:nn:ss", 1 "yyyy-mm-dd", 2 "yyyy-mm-ddThh:nn:ssZ" of the local time as it
    // stands; any other kind writes nothing.
    void addDateTime(QByteArrayView name, int kind, TDateTime value);
    void addInteger(QByteArrayView name, std::int64_t value);
    void addStringItem(QByteArrayView text);
    void addBooleanItem(std::uint8_t flag);
    void addIntegerItem(std::int64_t value);

    QByteArray getText() const;

private:
    void beginElement();
    void beginNamedElement(QByteArrayView name);
    void emitElement(bool commaAfter);
    void openLevel(char bracket);
    void closeLevel(char bracket);

    int indentation = 0;
    bool pendingComma = false;
    QByteArray text;
    // Line mode: the lines joined by CR LF; the last line stays open for its comma.
    QByteArray lines;
    bool hasLines = false;
    // The element being written, before it goes to the text or becomes a line.
    QByteArray element;
};
