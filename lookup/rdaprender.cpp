/*
 * Turns the HTTP answer to an RDAP query into text laid out like a whois reply: "Label: value"
 * lines and "%" comment lines. renderRdap() chooses by HTTP status whether the body is parsed at
 * all, and parseAnswer() lets only a JSON object through. The write functions then each read their
 * part of that object and append to one shared Lines, so the order of the calls is the order of
 * the output. They read through member(), arrayAt() and textAt(), which turn a missing or mistyped
 * member into null, an empty array or empty text. The references and pointers passed between them
 * point into the parsed answer, which must outlive them.
 */
#include "lookup/rdaprender.h"

#include "lookup/rdaperror.h"

#include <array>
#include <set>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace lookup {
namespace {

using Json = nlohmann::json;

// Real answers nest a few levels; anything far deeper is hostile, refused while it is parsed.
constexpr int DeepestNesting = 64;
// Thrown from inside the parser's callback to stop parsing at once. It is not derived from
// Json::exception, so parseAnswer() needs a separate catch for it and can give it a message of its
// own.
struct TooDeep {};

// The RdapErrors thrown here all take their message from this, so each names the URL as well as
// the reason.
std::string failureOf(std::string_view url, std::string_view reason)
{
    return "RDAP query " + std::string(url) + " failed: " + std::string(reason);
}

// Gives the body as a JSON object or throws RdapError; no parser exception and no TooDeep gets
// past it.
Json parseAnswer(std::string_view url, const std::string &body)
{
    Json parsed;
    try {
        parsed = Json::parse(body, [](int depth, Json::parse_event_t, Json &) {
            // The callback runs while the text is still being read, so a body nested too deeply is
            // given up before the rest of it is built.
            if (depth > DeepestNesting)
                throw TooDeep{};
            // True keeps the element; false would silently drop it from the result.
            return true;
        });
    } catch (const Json::exception &e) {
        throw RdapError(failureOf(url, std::string("the answer is not JSON: ") + e.what()));
    } catch (const TooDeep &) {
        throw RdapError(failureOf(url, "the answer nests deeper than " +
                                           std::to_string(DeepestNesting) + " levels"));
    }
    // An array, a string or a bare number is valid JSON too, but has no members to read.
    if (!parsed.is_object())
        throw RdapError(failureOf(url, "the answer is not an RDAP object"));
    return parsed;
}

// Reading an answer where any member may be missing or of the wrong type: what is not as RDAP
// says is taken as absent.
const Json &emptyArray()
{
    // Static because arrayAt() and others hand out references to it, which must stay valid after
    // the call returns.
    static const Json empty = Json::array();
    return empty;
}

// The pointer leads into `object` and is good only while that lives unchanged. A non-object gives
// null just as a missing name does, so callers can pass whatever they found.
const Json *member(const Json &object, const char *name)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// Always gives something that can be looped over, so callers need no check before a range-for.
const Json &arrayAt(const Json &object, const char *name)
{
    const Json *found = member(object, name);
    return found != nullptr && found->is_array() ? *found : emptyArray();
}

// A string, or a number written out (registries differ on IANA IDs and key tags); else empty.
std::string textOf(const Json *value)
{
    if (value == nullptr)
        return {};
    if (value->is_string())
        return value->get<std::string>();
    // A whole number is written in decimal, so 292 and "292" read the same. Fractions, booleans,
    // null, arrays and objects count as absent.
    if (value->is_number_integer())
        return value->dump();
    return {};
}

std::string textAt(const Json &object, const char *name)
{
    return textOf(member(object, name));
}

// The match is exact, case included; elements that are not strings are passed over.
bool holdsString(const Json &array, std::string_view wanted)
{
    for (const auto &each : array)
        if (each.is_string() && each.get_ref<const std::string &>() == wanted)
            return true;
    return false;
}

// The parsed text is valid UTF-8 (the parser refuses anything else), but a string may hold line
// breaks or other control characters that would cut or garble the view's lines.
std::string shown(std::string text)
{
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
    // pass as less than 0x20, and be blanked out.
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return text;
}

// Collects the output. Text from the server must go through field(), fieldIfAny() or comment(),
// which blank out control characters, so that one call makes exactly one line.
class Lines {
public:
    void field(std::string_view label, const std::string &value)
    {
        text_.append(label).append(": ").append(shown(value)).push_back('\n');
    }
    void fieldIfAny(std::string_view label, const std::string &value)
    {
        if (!value.empty())
            field(label, value);
    }
    void comment(const std::string &line)
    {
        text_.append("% ").append(shown(line)).push_back('\n');
    }
    // Writes the line as given: a caller that puts server text in it must pass that through
    // shown() first.
    void raw(std::string_view line) { text_.append(line).push_back('\n'); }
    // Moves the text out, so it is the last call on the object.
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

// jCard (RFC 7095): ["vcard", [[name, parameters, type, value...], ...]].
const Json &vcardProperties(const Json &entity)
{
    const Json &card = arrayAt(entity, "vcardArray");
    return card.size() >= 2 && card[1].is_array() ? card[1] : emptyArray();
}

// The size check is what lets callers index property[1] (parameters) and property[3] (first
// value): operator[] on a const array does not check its range. Call this before either.
bool isProperty(const Json &property, std::string_view name)
{
    return property.is_array() && property.size() >= 4 && property[0].is_string() &&
           property[0].get_ref<const std::string &>() == name;
}

// A value as text: components joined by ", ", empty ones left out.
std::string joined(const Json &value)
{
    if (!value.is_array())
        return textOf(&value);
    std::string text;
    for (const auto &part : value) {
        // An array inside the array is replaced by the empty one and so adds nothing; the
        // recursion never goes deeper than one level. ["Example", "", "Sales"] gives "Example,
        // Sales".
        const std::string piece = joined(part.is_array() ? emptyArray() : part);
        if (!piece.empty())
            text.append(text.empty() ? "" : ", ").append(piece);
    }
    return text;
}

// The first property of that name decides, even when its value comes out empty. Only the value at
// index 3 is read, not further ones after it.
std::string vcardText(const Json &entity, std::string_view name)
{
    for (const auto &property : vcardProperties(entity))
        if (isProperty(property, name))
            return joined(property[3]);
    return {};
}

// The parameter may be one string or an array of them: "fax" and ["work", "fax"] both hold "fax".
// The property must have passed isProperty().
bool parameterHolds(const Json &property, const char *parameter, std::string_view wanted)
{
    const Json *value = member(property[1], parameter);
    if (value == nullptr)
        return false;
    return value->is_string() ? value->get_ref<const std::string &>() == wanted
                              : value->is_array() && holdsString(*value, wanted);
}

// A telephone number, as a tel: URI or as text, of the fax kind or not.
std::string telephone(const Json &entity, bool fax)
{
    for (const auto &property : vcardProperties(entity)) {
        // With `fax` true this skips numbers not marked as fax; with `fax` false it skips the
        // marked ones, so a number without a type counts as a telephone. The first one left is
        // taken.
        if (!isProperty(property, "tel") || parameterHolds(property, "type", "fax") != fax)
            continue;
        std::string number = joined(property[3]);
        // "tel:+1.5550100" becomes "+1.5550100"; a number given as plain text stays whole.
        return number.starts_with("tel:") ? number.substr(4) : number;
    }
    return {};
}

// The parts of an address: [post box, extended, street, locality, region, code, country].
struct Address {
    std::string street, city, region, postalCode, country;
};

// Uses the first "adr" property; without one, all the fields stay empty and writeContact() leaves
// their lines out.
Address addressOf(const Json &entity)
{
    Address address;
    for (const auto &property : vcardProperties(entity)) {
        if (!isProperty(property, "adr"))
            continue;
        const Json &parts = property[3];
        // An index past the end, or a value that is no array, reads as empty, so a short address
        // still gives the parts it has.
        const auto part = [&](std::size_t i) {
            return parts.is_array() && parts.size() > i ? joined(parts[i]) : std::string();
        };
        // The street and then the extended address (a suite, a floor), as one line.
        std::string street = part(2);
        if (const std::string extended = part(1); !extended.empty())
            street.append(street.empty() ? "" : ", ").append(extended);
        // The initializers follow the member order of Address. ["", "Suite 5", "1 Main St",
        // "Springfield", "IL", "62701", "US"] gives street "1 Main St, Suite 5", city
        // "Springfield", region "IL", postal code "62701" and country "US".
        address = {street, part(3), part(4), part(5), part(6)};
        // The "cc" parameter, where present, wins over the country component.
        if (const std::string code = textAt(property[1], "cc"); !code.empty())
            address.country = code;
        // An unstructured address has empty components and its whole text in the "label"
        // parameter, which then stands as the street. Line breaks in it become spaces when field()
        // writes it.
        if (address.street.empty())
            address.street = textAt(property[1], "label");
        break;
    }
    return address;
}

// Looks only at the holder's own entities, not at those nested inside them, and gives the first
// that has the role among its roles.
const Json *entityWithRole(const Json &holder, std::string_view role)
{
    for (const auto &entity : arrayAt(holder, "entities"))
        if (holdsString(arrayAt(entity, "roles"), role))
            return &entity;
    return nullptr;
}

// The names of fields the server says it redacted (RFC 9537), which are the whois labels.
std::set<std::string> redactedFields(const Json &answer)
{
    std::set<std::string> names;
    // The names are compared whole with the labels writeContact() builds, such as "Registrant
    // Name", so changing a label there also stops its redaction from being recognised.
    for (const auto &redaction : arrayAt(answer, "redacted"))
        if (const Json *name = member(redaction, "name"))
            names.insert(textAt(*name, "type"));
    return names;
}

// The first event with this action counts, and its date is passed on as the server wrote it.
std::string eventDate(const Json &answer, std::string_view action)
{
    for (const auto &event : arrayAt(answer, "events"))
        if (textAt(event, "eventAction") == action)
            return textAt(event, "eventDate");
    return {};
}

void writeDomain(Lines &lines, const Json &answer)
{
    const std::string name = textAt(answer, "ldhName");
    const std::string unicodeName = textAt(answer, "unicodeName");
    // The Unicode name stands in when the ASCII one is missing.
    lines.fieldIfAny("Domain Name", name.empty() ? unicodeName : name);
    // The second line appears only beside an ASCII name it differs from, so the same name is not
    // shown twice.
    if (!name.empty() && unicodeName != name)
        lines.fieldIfAny("Internationalized Domain Name", unicodeName);
    lines.fieldIfAny("Registry Domain ID", textAt(answer, "handle"));
    lines.fieldIfAny("Updated Date", eventDate(answer, "last changed"));
    lines.fieldIfAny("Creation Date", eventDate(answer, "registration"));
    lines.fieldIfAny("Registry Expiry Date", eventDate(answer, "expiration"));
}

// Public IDs of other types are passed over.
std::string ianaId(const Json &registrar)
{
    for (const auto &id : arrayAt(registrar, "publicIds"))
        if (textAt(id, "type") == "IANA Registrar ID")
            return textAt(id, "identifier");
    return {};
}

void writeRegistrar(Lines &lines, const Json &answer)
{
    const Json *registrar = entityWithRole(answer, "registrar");
    if (registrar == nullptr)
        return;
    lines.fieldIfAny("Registrar", vcardText(*registrar, "fn"));
    lines.fieldIfAny("Registrar URL", vcardText(*registrar, "url"));
    lines.fieldIfAny("Registrar IANA ID", ianaId(*registrar));
    // The abuse contact is looked up among the registrar's own entities, not the domain's, since
    // entityWithRole() does not descend by itself.
    if (const Json *abuse = entityWithRole(*registrar, "abuse")) {
        lines.fieldIfAny("Registrar Abuse Contact Email", vcardText(*abuse, "email"));
        lines.fieldIfAny("Registrar Abuse Contact Phone", telephone(*abuse, false));
    }
}

// "client delete prohibited" as "clientDeleteProhibited"; "active" is EPP's "ok" (RFC 8056).
std::string eppCode(const std::string &words)
{
    // This case needs its own rule because capitalising words cannot turn "active" into "ok".
    if (words == "active")
        return "ok";
    std::string code;
    bool wordStart = false;
    for (const char c : words) {
        // A space is dropped and marks the next character, which std::exchange() capitalises while
        // clearing the mark. Text without spaces comes out unchanged, so a status already written
        // as "clientHold" is recognised too.
        if (c == ' ')
            wordStart = true;
        else
            code.push_back(
                std::exchange(wordStart, false) && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
    }
    return code;
}

// RDAP's status words as EPP's codes, which whois shows with ICANN's page on each.
void writeStatus(Lines &lines, const Json &answer)
{
    static const std::set<std::string, std::less<>> eppCodes = {"ok",
                                                                "inactive",
                                                                "pendingCreate",
                                                                "pendingDelete",
                                                                "pendingRenew",
                                                                "pendingRestore",
                                                                "pendingTransfer",
                                                                "pendingUpdate",
                                                                "addPeriod",
                                                                "autoRenewPeriod",
                                                                "renewPeriod",
                                                                "transferPeriod",
                                                                "redemptionPeriod",
                                                                "clientDeleteProhibited",
                                                                "clientHold",
                                                                "clientRenewProhibited",
                                                                "clientTransferProhibited",
                                                                "clientUpdateProhibited",
                                                                "serverDeleteProhibited",
                                                                "serverHold",
                                                                "serverRenewProhibited",
                                                                "serverTransferProhibited",
                                                                "serverUpdateProhibited"};
    for (const auto &status : arrayAt(answer, "status")) {
        const std::string words = textOf(&status);
        const std::string code = eppCode(words);
        if (eppCodes.contains(code))
            lines.field("Domain Status", code + " https://icann.org/epp#" + code);
        else
            lines.fieldIfAny("Domain Status", words);
    }
}

// One contact's fields; a field shows when it has a value or the server says it redacted it.
void writeContact(Lines &lines, const Json &answer, std::string_view role, std::string_view prefix,
                  const std::set<std::string> &redacted)
{
    const Json *found = entityWithRole(answer, role);
    // With no such contact the empty array stands in: each lookup on it gives empty text, yet the
    // loop below still runs and can show the fields that were redacted.
    const Json &entity = found != nullptr ? *found : emptyArray();
    const std::string p(prefix);
    const Address address = addressOf(entity);
    const std::array<std::pair<std::string, std::string>, 11> fields{{
        {"Registry " + p + " ID", textAt(entity, "handle")},
        {p + " Name", vcardText(entity, "fn")},
        {p + " Organization", vcardText(entity, "org")},
        {p + " Street", address.street},
        {p + " City", address.city},
        {p + " State/Province", address.region},
        {p + " Postal Code", address.postalCode},
        {p + " Country", address.country},
        {p + " Phone", telephone(entity, false)},
        {p + " Fax", telephone(entity, true)},
        {p + " Email", vcardText(entity, "email")},
    }};
    for (const auto &[label, value] : fields) {
        // Without redaction an empty value writes no line. A redacted field always writes one:
        // "Registrant Name: [REDACTED]" when empty, "Registrant Country: US [REDACTED]" when the
        // server sent a value all the same.
        if (!redacted.contains(label))
            lines.fieldIfAny(label, value);
        else
            lines.field(label, value.empty() ? "[REDACTED]" : value + " [REDACTED]");
    }
}

void writeContacts(Lines &lines, const Json &answer)
{
    // Read once and shared by the four contacts, as the redaction list belongs to the whole
    // answer.
    const auto redacted = redactedFields(answer);
    writeContact(lines, answer, "registrant", "Registrant", redacted);
    writeContact(lines, answer, "administrative", "Admin", redacted);
    writeContact(lines, answer, "technical", "Tech", redacted);
    writeContact(lines, answer, "billing", "Billing", redacted);
}

void writeNameServers(Lines &lines, const Json &answer)
{
    for (const auto &server : arrayAt(answer, "nameservers")) {
        const std::string name = textAt(server, "ldhName");
        lines.fieldIfAny("Name Server", name.empty() ? textAt(server, "unicodeName") : name);
    }
}

// Goes through textAt(), so numbers and strings mix freely: key tag 12345, algorithm 13, digest
// type 2 and digest "AB" give "12345 13 2 AB".
std::string joinedMembers(const Json &object, std::initializer_list<const char *> names)
{
    std::string text;
    for (const char *name : names)
        text.append(text.empty() ? "" : " ").append(textAt(object, name));
    return text;
}

void writeDnssec(Lines &lines, const Json &answer)
{
    const Json *dnssec = member(answer, "secureDNS");
    if (dnssec == nullptr || !dnssec->is_object())
        return;
    // Only a real boolean is believed. When the flag is missing, no DNSSEC line is written, as
    // "unsigned" would claim more than the server said.
    if (const Json *signedDelegation = member(*dnssec, "delegationSigned");
        signedDelegation != nullptr && signedDelegation->is_boolean())
        lines.field("DNSSEC", signedDelegation->get<bool>() ? "signedDelegation" : "unsigned");
    // DS and key records are listed whatever the flag says.
    for (const auto &ds : arrayAt(*dnssec, "dsData"))
        lines.field("DNSSEC DS Data",
                    joinedMembers(ds, {"keyTag", "algorithm", "digestType", "digest"}));
    for (const auto &key : arrayAt(*dnssec, "keyData"))
        lines.field("DNSSEC Key Data",
                    joinedMembers(key, {"flags", "protocol", "algorithm", "publicKey"}));
}

// A thin registry's answer links to the registrar's, which holds the contacts.
void writeRelated(Lines &lines, const Json &answer)
{
    // The link is printed and not followed; links of other relations, or without an address, are
    // left out.
    for (const auto &link : arrayAt(answer, "links"))
        if (textAt(link, "rel") == "related" && !textAt(link, "href").empty())
            lines.comment("Related: " + textAt(link, "href"));
}

// Notices and remarks (title, description lines, links) as "%" lines, a bare "%" between them.
void writeNotes(Lines &lines, const Json &answer, const char *kind)
{
    // `kind` is the member's name in the answer, "remarks" or "notices".
    for (const auto &note : arrayAt(answer, kind)) {
        // Checked before the bare "%" is written, so that a malformed entry leaves no empty block
        // behind.
        if (!note.is_object())
            continue;
        // Comes before each note, the first included, which also sets the notes off from the lines
        // above.
        lines.raw("%");
        if (const std::string title = textAt(note, "title"); !title.empty())
            lines.comment(title);
        for (const auto &line : arrayAt(note, "description"))
            lines.comment(textOf(&line));
        for (const auto &link : arrayAt(note, "links"))
            if (const std::string href = textAt(link, "href"); !href.empty())
                lines.comment(href);
    }
}

void writeAnswer(Lines &lines, const Json &answer)
{
    writeDomain(lines, answer);
    writeRegistrar(lines, answer);
    writeStatus(lines, answer);
    writeContacts(lines, answer);
    writeNameServers(lines, answer);
    writeDnssec(lines, answer);
    // This line has no label and goes out through raw(), so the date has to be passed through
    // shown() here.
    if (const std::string updated = eventDate(answer, "last update of RDAP database");
        !updated.empty())
        lines.raw(">>> Last update of RDAP database: " + shown(updated) + " <<<");
    writeRelated(lines, answer);
    writeNotes(lines, answer, "remarks");
    writeNotes(lines, answer, "notices");
}

// An error answer (RFC 9083, section 6): its code, title and description.
void writeError(Lines &lines, long status, const Json &answer)
{
    // The number is the HTTP status itself, not a code from the body. With a title the heading
    // reads like "The registry answered HTTP 400: Bad Request".
    std::string heading = "The registry answered HTTP " + std::to_string(status);
    if (const std::string title = textAt(answer, "title"); !title.empty())
        heading.append(": ").append(title);
    lines.comment(heading);
    for (const auto &line : arrayAt(answer, "description"))
        lines.comment(textOf(&line));
    writeNotes(lines, answer, "notices");
}

// Retry-After is a number of seconds or an HTTP date; either is shown as the server wrote it.
std::string tooManyRequests(const std::string &retryAfter)
{
    constexpr char status[] = " (HTTP 429 Too Many Requests).";
    // Must come before the digit test, which an empty string would pass as well.
    if (retryAfter.empty())
        return std::string("The registry takes no more queries for now and names no wait") + status;
    // "120" reads "it asks to wait 120 seconds"; anything with another character in it, such as a
    // date, is shown without a unit.
    const bool seconds = retryAfter.find_first_not_of("0123456789") == std::string::npos;
    return "The registry takes no more queries for now; it asks to wait " + retryAfter +
           (seconds ? " seconds" : "") + status;
}

} // namespace

// Gives the whole text or throws RdapError; lines already collected are lost with the exception.
std::string renderRdap(std::string_view url, const HttpsAnswer &answer)
{
    Lines lines;
    lines.comment("RDAP " + std::string(url));
    // For 404 and 429 the status says enough, so the body is not parsed and may be empty or an
    // HTML page.
    if (answer.status == 404) {
        lines.comment("The registry holds no domain of this name (HTTP 404 Not Found).");
    } else if (answer.status == 429) {
        lines.comment(tooManyRequests(answer.retryAfter));
    } else if (answer.status == 200) {
        writeAnswer(lines, parseAnswer(url, answer.body));
    } else {
        // Any other status needs a JSON object as its body: a 502 with an HTML page ends in
        // RdapError, not in rendered text.
        writeError(lines, answer.status, parseAnswer(url, answer.body));
    }
    return lines.take();
}

} // namespace lookup
