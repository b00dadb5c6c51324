#include "data/SimpleJsonClass.h"

#include "platform/HexDigits.h"

#include <QDate>
#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

namespace {

// ---------------------------------------------------------------- scalar reading

[[noreturn]] void invalidAccess(const char* accessor, QByteArrayView text)
{
    throw EJSONInvalidAccess(accessor, text);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Unsigned decimal digits only, nothing else; false on an empty text or overflow.
bool readDigits(QByteArrayView text, int& number)
{
    if (text.isEmpty())
        return false;
    const auto [end, ec] = std::from_chars(text.begin(), text.end(), number);
    return ec == std::errc() && end == text.end() && isDigit(text.front());
}

// Numbers separated by `separator`, at least minCount and at most maxCount of them.
bool readNumbers(QByteArrayView text, char separator, int* numbers, int minCount, int maxCount)
{
    int count = 0;
    qsizetype start = 0;
    for (;;) {
        qsizetype end = text.indexOf(separator, start);
        if (end < 0)
            end = text.size();
        if (count == maxCount || !readDigits(text.sliced(start, end - start), numbers[count]))
            return false;
        ++count;
        if (end == text.size())
            return count >= minCount;
        start = end + 1;
    }
}

// "yyyy-mm-dd", a character, "hh:nn:ss", then anything: exactly the form the writer gives,
// so that what is read is written back the same (a year of five digits is not).
bool hasDateTimeForm(QByteArrayView text)
{
    static constexpr char form[] = "dddd-dd-dd?dd:dd:dd";
    if (text.size() < qsizetype(sizeof form - 1))
        return false;
    for (qsizetype i = 0; i < qsizetype(sizeof form - 1); ++i) {
        const bool matches = form[i] == '?' || (form[i] == 'd' ? isDigit(text[i]) : text[i] == form[i]);
        if (!matches)
            return false;
    }
    return true;
}

bool readTime(QByteArrayView text, TDateTime& time)
{
    int f[3] = {0, 0, 0};
    if (!readNumbers(text, ':', f, 2, 3))
        return false;
    if (f[0] > 23 || f[1] > 59 || f[2] > 59)
        return false;
    time = encodeTime(f[0], f[1], f[2]);
    return true;
}

bool readDate(QByteArrayView text, TDateTime& date)
{
    int f[3] = {0, 0, 0};
    if (!readNumbers(text, '-', f, 3, 3) || !QDate::isValid(f[0], f[1], f[2]))
        return false;
    date = encodeDate(f[0], f[1], f[2]);
    return true;
}

// ---------------------------------------------------------------- reading

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Resolves the escapes of a string's characters where they stand: the result is never
// longer than the escaped text.  The new length, or -1 when a \u escape is not followed
// by four hex digits.  A code of 256 and above gives nothing, like an unknown escape.
qsizetype unescapeInPlace(char* text, qsizetype size)
{
    qsizetype out = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c != '\\') {
            text[out++] = c;
            continue;
        }
        if (++i == size)
            break;
        switch (text[i]) {
        case '"':
        case '\\':
            text[out++] = text[i];
            break;
        case 'b':
            text[out++] = '\b';
            break;
        case 'f':
            text[out++] = '\f';
            break;
        case 'n':
            text[out++] = '\n';
            break;
        case 'r':
            text[out++] = '\r';
            break;
        case 't':
            text[out++] = '\t';
            break;
        case 'u': {
            if (size - i - 1 < 4)
                break;
            int code = 0;
            for (int k = 1; k <= 4; ++k) {
                const int digit = hexDigitValue(text[i + k]);
                if (digit < 0)
                    return -1;
                code = code * 16 + digit;
            }
            if (code < 256)
                text[out++] = char(code);
            i += 4;
            break;
        }
        default:
            break;
        }
    }
    return out;
}

// From just after an opening double-quote character to just after the closing one; a
// backslash takes the next character with it.  The end when the string never closes.
const char* skipString(const char* p, const char* end)
{
    while (p < end) {
        const char c = *p++;
        if (c == '"')
            return p;
        if (c == '\\' && p < end)
            ++p;
    }
    return end;
}

// The position of the next comma outside strings, or the end of the text.
qsizetype nextComma(QByteArrayView text, qsizetype from)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* p = begin + from;
    while (p < end) {
        const char c = *p++;
        if (c == ',')
            return p - 1 - begin;
        if (c == '"')
            p = skipString(p, end);
    }
    return text.size();
}

// The input without blanks outside strings, with every bracket paired to the one that
// closes it.  Pairing counts only brackets of the same kind outside strings, so a part
// closes where a scan from its opening bracket would find its end; the walk looks the
// ends up here instead of scanning each level again.
class TCompactedText
{
public:
    TCompactedText(QByteArrayView input, QByteArray& text)
    {
        text.resize(input.size());
        char* out = text.data();
        qsizetype length = 0;
        std::vector<qsizetype> openBraces;
        std::vector<qsizetype> openBrackets;
        const char* p = input.data();
        const char* end = p + input.size();
        while (p < end) {
            const char c = *p;
            if (c == '"') {
                const char* after = skipString(p + 1, end);
                std::copy(p, after, out + length);
                length += after - p;
                p = after;
                continue;
            }
            ++p;
            if (isBlank(c))
                continue;
            if (c == ':')
                ++colons;
            if (c == '{' || c == '[') {
                (c == '{' ? openBraces : openBrackets).push_back(qsizetype(pairs.size()));
                pairs.push_back({length, -1});
            } else if (c == '}' || c == ']') {
                std::vector<qsizetype>& open = c == '}' ? openBraces : openBrackets;
                if (!open.empty()) {
                    pairs[std::size_t(open.back())].close = length;
                    open.pop_back();
                }
            }
            out[length++] = c;
        }
        text.truncate(length);
    }

    // The position of the bracket that closes the one at `open`, or -1.  Positions are
    // asked in the order of the text, so the search goes on from the last answer and
    // the whole walk passes over the pairs once.
    qsizetype closeOf(qsizetype open)
    {
        while (next < pairs.size() && pairs[next].open < open)
            ++next;
        return next < pairs.size() && pairs[next].open == open ? pairs[next].close : -1;
    }

    // Upper bounds of what the walk reads: a member has its colon, an object its bracket.
    qsizetype valueBound() const { return colons; }
    qsizetype objectBound() const { return qsizetype(pairs.size()); }

private:
    struct TPair
    {
        qsizetype open;
        qsizetype close;
    };
    std::vector<TPair> pairs;
    std::size_t next = 0;
    qsizetype colons = 0;
};

} // namespace

// Builds the nodes.  Objects take their place in the order of the text; the values and
// child objects of the object being read gather on its level and move into the nodes
// when it ends, so that those of each object stand side by side.
class TJSONWalk
{
public:
    TJSONWalk(TCompactedText& source, QByteArray& text, TJSONNodes& target, bool& failed)
        : compacted(source), base(text.data()), nodes(target), error(failed),
          levels(std::size_t(TJSONParser::maxDepth) + 1)
    {
        nodes.values.reserve(std::size_t(compacted.valueBound()));
        nodes.objects.reserve(std::size_t(compacted.objectBound()));
        nodes.children.reserve(std::size_t(compacted.objectBound()));
    }

    // Fills `object` from a bracketed or braced text: named members, or the unnamed
    // objects of an array of objects.
    void walk(TJSONObject& object, QByteArrayView text) { settle(object, readMembers(text, 1)); }

private:
    struct TLevel
    {
        std::vector<TJSONValue> values;
        std::vector<int> objects;
    };

    struct TMembers
    {
        int firstValue = 0;
        int valueCount = 0;
        int firstObject = 0;
        int objectCount = 0;
    };

    TMembers readMembers(QByteArrayView text, int depth)
    {
        if (depth > TJSONParser::maxDepth || text.size() < 2 ||
            (text.front() != '{' && text.front() != '[') ||
            text.back() != (text.front() == '[' ? ']' : '}')) {
            error = true;
            return {};
        }
        QByteArrayView rest = text.sliced(1, text.size() - 2);
        while (!rest.isEmpty() && !error) {
            qsizetype used = 0;
            if (rest.front() == '"')
                used = member(rest, depth);
            else if (rest.front() == '{')
                used = child(QByteArray(), rest, 0, depth);
            else
                error = true;
            if (error)
                break;
            rest = rest.sliced(used);
            if (!rest.isEmpty() && rest.front() == ',')
                rest = rest.sliced(1);
        }
        return gathered(depth);
    }

    // Moves what the level gathered into the nodes.
    TMembers gathered(int depth)
    {
        TLevel& level = levels[std::size_t(depth)];
        const TMembers members{int(nodes.values.size()), int(level.values.size()), int(nodes.children.size()),
                               int(level.objects.size())};
        std::move(level.values.begin(), level.values.end(), std::back_inserter(nodes.values));
        nodes.children.insert(nodes.children.end(), level.objects.begin(), level.objects.end());
        level.values.clear();
        level.objects.clear();
        return members;
    }

    void settle(TJSONObject& object, const TMembers& members)
    {
        object.nodes = &nodes;
        object.firstValue = members.firstValue;
        object.valueCount = members.valueCount;
        object.firstObject = members.firstObject;
        object.objectCount = members.objectCount;
    }

    // Where the bracket at `open` closes within `text`, or -1 when it does not.
    qsizetype matchingClose(QByteArrayView text, qsizetype open)
    {
        const qsizetype offset = text.data() - base;
        const qsizetype close = compacted.closeOf(offset + open) - offset;
        return close > open && close < text.size() ? close : -1;
    }

    // A child object from the bracketed part at `open`; returns the end of that part.
    qsizetype child(QByteArray name, QByteArrayView text, qsizetype open, int depth)
    {
        const qsizetype close = matchingClose(text, open);
        if (close < 0) {
            error = true;
            return 0;
        }
        const int index = int(nodes.objects.size());
        nodes.objects.emplace_back(std::move(name));
        levels[std::size_t(depth)].objects.push_back(index);
        const TMembers members = readMembers(text.sliced(open, close - open + 1), depth + 1);
        settle(nodes.objects[std::size_t(index)], members);
        return close + 1;
    }

    qsizetype member(QByteArrayView text, int depth)
    {
        const qsizetype nameEnd = text.indexOf('"', 1);
        if (nameEnd <= 1 || nameEnd + 1 >= text.size() || text[nameEnd + 1] != ':' ||
            endsEscaped(text, nameEnd)) {
            error = true;
            return 0;
        }
        QByteArray name = names.get(text.sliced(1, nameEnd - 1));
        const qsizetype start = nameEnd + 2;
        if (start == text.size()) {
            error = true;
            return 0;
        }
        const char c = text[start];
        if (c == '{' || (c == '[' && start + 1 < text.size() && text[start + 1] == '{'))
            return child(std::move(name), text, start, depth);
        if (c == '[')
            return scalarArray(std::move(name), text, start, depth);
        const qsizetype end = nextComma(text, start);
        TJSONData item;
        if (end == start || !scalarItem(text.sliced(start, end - start), item)) {
            error = true;
            return 0;
        }
        levels[std::size_t(depth)].values.emplace_back(std::move(name), std::move(item));
        return end;
    }

    // Elements are cut at commas outside strings, so nested arrays are not taken apart.
    qsizetype scalarArray(QByteArray name, QByteArrayView text, qsizetype open, int depth)
    {
        const qsizetype close = matchingClose(text, open);
        if (close < 0) {
            error = true;
            return 0;
        }
        TJSONValue& value = levels[std::size_t(depth)].values.emplace_back(std::move(name));
        const QByteArrayView inner = text.sliced(open + 1, close - open - 1);
        qsizetype start = 0;
        while (!inner.isEmpty() && start <= inner.size()) {
            const qsizetype end = nextComma(inner, start);
            TJSONData item;
            if (!scalarItem(inner.sliced(start, end - start), item)) {
                error = true;
                return 0;
            }
            value.addItem(std::move(item));
            start = end + 1;
        }
        return close + 1;
    }

    // A scalar as it stood: a quoted one loses its quotes and is unescaped, others stay.
    bool scalarItem(QByteArrayView token, TJSONData& item)
    {
        if (token.size() > 1 && token.front() == '"') {
            token = token.sliced(1);
            if (token.back() == '"')
                token.chop(1);
            if (token.contains('\\')) {
                // The token is read only this once, so its bytes may be rewritten.
                char* bytes = base + (token.data() - base);
                const qsizetype size = unescapeInPlace(bytes, token.size());
                if (size < 0)
                    return false;
                token = QByteArrayView(bytes, size);
            }
        }
        item = TJSONData::referring(token);
        return true;
    }

    // Arrays of objects repeat the same few names; sharing them spares an allocation each.
    class TNameCache
    {
    public:
        QByteArray get(QByteArrayView name)
        {
            for (const QByteArray& known : recent) {
                if (known == name)
                    return known;
            }
            QByteArray created = name.toByteArray();
            if (recent.size() < capacity)
                recent.push_back(created);
            return created;
        }

    private:
        static constexpr qsizetype capacity = 32;
        QVarLengthArray<QByteArray, capacity> recent;
    };

    // Names take no escapes, but a name whose closing quote reads as escaped never closed
    // its string: what follows would be taken apart against the brackets' pairing.
    static bool endsEscaped(QByteArrayView text, qsizetype quote)
    {
        qsizetype backslashes = 0;
        while (text[quote - 1 - backslashes] == '\\')
            ++backslashes;
        return backslashes % 2 == 1;
    }

    TCompactedText& compacted;
    char* base;
    TJSONNodes& nodes;
    bool& error;
    // The members gathered for the object being read at each depth.
    std::vector<TLevel> levels;
    TNameCache names;
};

namespace {

// ---------------------------------------------------------------- writing

void appendPadded(QByteArray& out, int number, int digits)
{
    char buffer[16];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
    for (qsizetype n = end - buffer; n < digits; ++n)
        out.append('0');
    out.append(buffer, end - buffer);
}

void appendInteger(QByteArray& out, std::int64_t value)
{
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end - buffer);
}

void appendEscaped(QByteArray& out, QByteArrayView text)
{
    static const char hex[] = "0123456789ABCDEF";
    out.append('"');
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c != '"' && c != '\\')
            continue;
        out.append(text.sliced(run, i - run));
        run = i + 1;
        out.append('\\');
        switch (c) {
        case '\b':
            out.append('b');
            break;
        case '\t':
            out.append('t');
            break;
        case '\n':
            out.append('n');
            break;
        case '\f':
            out.append('f');
            break;
        case '\r':
            out.append('r');
            break;
        case '"':
        case '\\':
            out.append(char(c));
            break;
        default:
            out.append("u00");
            out.append(hex[c >> 4]);
            out.append(hex[c & 15]);
        }
    }
    out.append(text.sliced(run));
    out.append('"');
}

const char* flagText(std::uint8_t flag)
{
    return flag == 0 ? "false" : flag == 1 ? "true" : nullptr;
}

void appendDateTime(QByteArray& out, int kind, TDateTime value)
{
    const TDateParts p = decodeDateTime(value);
    if (kind != 0) {
        appendPadded(out, p.year, 4);
        out.append('-');
        appendPadded(out, p.month, 2);
        out.append('-');
        appendPadded(out, p.day, 2);
    }
    if (kind == 2)
        out.append('T');
    if (kind != 1) {
        appendPadded(out, p.hour, 2);
        out.append(':');
        appendPadded(out, p.minute, 2);
        out.append(':');
        appendPadded(out, p.second, 2);
    }
    if (kind == 2)
        out.append('Z');
}

} // namespace

// ---------------------------------------------------------------- TJSONData

EJSONInvalidAccess::EJSONInvalidAccess(const char* accessor, QByteArrayView text)
    : std::runtime_error(QByteArray("Invalid JSON value access (")
                             .append(accessor)
                             .append(',')
                             .append(text)
                             .append(')')
                             .toStdString())
{}

TJSONData& TJSONData::operator=(const TJSONData& other)
{
    text = QByteArray(other.text.constData(), other.text.size());
    return *this;
}

TJSONData TJSONData::referring(QByteArrayView bytes)
{
    TJSONData item;
    item.text = QByteArray::fromRawData(bytes.data(), bytes.size());
    return item;
}

bool TJSONData::asBoolean() const
{
    if (view().compare("true", Qt::CaseInsensitive) == 0)
        return true;
    if (view().compare("false", Qt::CaseInsensitive) == 0)
        return false;
    invalidAccess("TJSONData.asBoolean", view());
}

std::int64_t TJSONData::asInteger() const
{
    const char* end = text.constData() + text.size();
    std::int32_t number = 0;
    const auto [last, ec] = std::from_chars(text.constData(), end, number);
    if (text.isEmpty() || ec != std::errc() || last != end)
        invalidAccess("TJSONData.asInteger", view());
    return number;
}

double TJSONData::asFloat() const
{
    const char* end = text.constData() + text.size();
    double number = 0;
    const auto [last, ec] = std::from_chars(text.constData(), end, number, std::chars_format::general);
    // from_chars also reads "inf" and "nan", which are no decimal numbers.
    const bool numeric =
        !text.isEmpty() && (isDigit(text.front()) || text.front() == '-' || text.front() == '.');
    if (!numeric || ec != std::errc() || last != end)
        invalidAccess("TJSONData.asFloat", view());
    return number;
}

TDateTime TJSONData::asTime() const
{
    QByteArrayView part = view();
    const qsizetype t = part.indexOf('T');
    const qsizetype z = part.indexOf('Z');
    if (t >= 0 && z >= 0)
        part = z > t ? part.sliced(t + 1, z - t - 1) : QByteArrayView();
    TDateTime time = 0;
    if (!readTime(part, time))
        invalidAccess("TJSONData.asTime", view());
    return time;
}

TDateTime TJSONData::asDateTime() const
{
    const QByteArrayView all = view();
    TDateTime date = 0;
    TDateTime time = 0;
    if (!hasDateTimeForm(all) || !readDate(all.first(10), date) || !readTime(all.sliced(11, 8), time))
        invalidAccess("TJSONData.asDateTime", all);
    return composeDateTime(date, time);
}

// ---------------------------------------------------------------- TJSONValue

TJSONValue::TJSONValue(QByteArray valueName, TJSONData firstItem) : name(std::move(valueName))
{
    items.push_back(std::move(firstItem));
}

const TJSONData* TJSONValue::getItem(int index) const
{
    return index >= 0 && index < items.size() ? &items[index] : nullptr;
}

QByteArray TJSONValue::asString() const
{
    return first().asString();
}

const TJSONData& TJSONValue::first() const
{
    static const TJSONData empty;
    return items.isEmpty() ? empty : items.front();
}

// ---------------------------------------------------------------- TJSONObject

const TJSONValue* TJSONObject::getValue(QByteArrayView valueName) const
{
    for (int i = firstValue + valueCount - 1; i >= firstValue; --i) {
        const TJSONValue& value = nodes->values[std::size_t(i)];
        if (value.getName() == valueName)
            return &value;
    }
    return nullptr;
}

const TJSONObject* TJSONObject::getObject(QByteArrayView objectName) const
{
    for (int i = objectCount - 1; i >= 0; --i) {
        const TJSONObject& object = *getObjectAt(i);
        if (object.getName() == objectName)
            return &object;
    }
    return nullptr;
}

const TJSONObject* TJSONObject::getObjectAt(int index) const
{
    if (index < 0 || index >= objectCount)
        return nullptr;
    return &nodes->objects[std::size_t(nodes->children[std::size_t(firstObject + index)])];
}

// ---------------------------------------------------------------- TJSONParser

TJSONParser::TJSONParser(QByteArrayView input) : TJSONObject(QByteArrayLiteral("root"))
{
    TCompactedText compacted(input, text);
    // Anything after the root's closing bracket is refused here: the walk only looks at
    // the last character.
    if (text.isEmpty() || compacted.closeOf(0) != text.size() - 1) {
        error = true;
        return;
    }
    TJSONWalk(compacted, text, nodes, error).walk(*this, text);
}

// ---------------------------------------------------------------- TJSONBuilder

void TJSONBuilder::beginElement()
{
    if (pendingComma) {
        if (lineMode && hasLines)
            lines.append(',');
        else if (!lineMode && !text.isEmpty())
            text.append(',');
        pendingComma = false;
    }
    element.clear();
}

void TJSONBuilder::beginNamedElement(QByteArrayView name)
{
    beginElement();
    QByteArray& out = lineMode ? element : text;
    out.append('"');
    out.append(name);
    out.append("\":");
}

// In line mode the element becomes a line of its own, indented, with a blank after each
// colon outside strings; in compact mode it was written to the text directly.
void TJSONBuilder::emitElement(bool commaAfter)
{
    pendingComma = commaAfter;
    if (!lineMode)
        return;
    if (hasLines)
        lines.append("\r\n");
    hasLines = true;
    lines.append(indentation, ' ');
    const char* p = element.constData();
    const char* end = p + element.size();
    const char* run = p;
    while (p < end) {
        const char c = *p++;
        if (c == '"') {
            p = skipString(p, end);
        } else if (c == ':') {
            lines.append(run, p - run);
            lines.append(' ');
            run = p;
        }
    }
    lines.append(run, end - run);
}

void TJSONBuilder::openLevel(char bracket)
{
    (lineMode ? element : text).append(bracket);
    emitElement(false);
    indentation += 2;
}

void TJSONBuilder::closeLevel(char bracket)
{
    indentation -= 2;
    element.clear();
    (lineMode ? element : text).append(bracket);
    emitElement(true);
}

void TJSONBuilder::beginObject()
{
    beginElement();
    openLevel('{');
}

void TJSONBuilder::beginNamedObject(QByteArrayView name)
{
    beginNamedElement(name);
    openLevel('{');
}

void TJSONBuilder::endObject()
{
    closeLevel('}');
}

void TJSONBuilder::beginArray()
{
    beginElement();
    openLevel('[');
}

void TJSONBuilder::beginNamedArray(QByteArrayView name)
{
    beginNamedElement(name);
    openLevel('[');
}

void TJSONBuilder::endArray()
{
    closeLevel(']');
}

void TJSONBuilder::addString(QByteArrayView name, QByteArrayView value)
{
    beginNamedElement(name);
    appendEscaped(lineMode ? element : text, value);
    emitElement(true);
}

// An invalid flag or kind writes nothing and leaves the comma state alone: settling the
// comma first and arming it again would write two commas in a row.
void TJSONBuilder::addBoolean(QByteArrayView name, std::uint8_t flag)
{
    if (!flagText(flag))
        return;
    beginNamedElement(name);
    (lineMode ? element : text).append(flagText(flag));
    emitElement(true);
}

void TJSONBuilder::addDateTime(QByteArrayView name, int kind, TDateTime value)
{
    if (kind < 0 || kind > 2)
        return;
    beginNamedElement(name);
    QByteArray& out = lineMode ? element : text;
    out.append('"');
    appendDateTime(out, kind, value);
    out.append('"');
    emitElement(true);
}

void TJSONBuilder::addInteger(QByteArrayView name, std::int64_t value)
{
    beginNamedElement(name);
    appendInteger(lineMode ? element : text, value);
    emitElement(true);
}

void TJSONBuilder::addStringItem(QByteArrayView value)
{
    beginElement();
    appendEscaped(lineMode ? element : text, value);
    emitElement(true);
}

void TJSONBuilder::addBooleanItem(std::uint8_t flag)
{
    if (!flagText(flag))
        return;
    beginElement();
    (lineMode ? element : text).append(flagText(flag));
    emitElement(true);
}

void TJSONBuilder::addIntegerItem(std::int64_t value)
{
    beginElement();
    appendInteger(lineMode ? element : text, value);
    emitElement(true);
}

QByteArray TJSONBuilder::getText() const
{
    if (!lineMode)
        return text;
    return hasLines ? lines + "\r\n" : QByteArray();
}
