/*
 * Wraps a libxml2 tree for two uses: reading replies and filling in request templates. A reply
 * goes through parse, which checks its size and document type before an XMLDocument takes
 * ownership, and is then read with the static helpers on raw node pointers. A template goes
 * through parseTemplate, which renames its namespace declarations so that they stay ordinary
 * attributes; the attribute helpers and serialize translate the names on the way in and out.
 * Strings that libxml2 allocates are copied into std::string and freed at once.
 */
#include "XMLDocument.h"

#include "Foundation/SDKSettings.h"

#include <libxml/parser.h>

#include <cstring>

namespace talvopapers {

// Frees the whole tree, so node pointers got from root() or the child helpers must not be used
// after their document is gone.
XMLDocument::~XMLDocument() {
    if (m_doc) xmlFreeDoc(m_doc);
}

size_t XMLDocument::maxBytes() {
    return static_cast<size_t>(sdk::Settings::shared().wholeNumberForKey("catalogue.xml_max_bytes"));
}

std::unique_ptr<XMLDocument> XMLDocument::parse(const std::string& text) {
    // xmlReadMemory takes its length as an int, hence the second bound, which holds even where the
    // setting allows more.
    if (text.empty() || text.size() > maxBytes() || text.size() > size_t(INT32_MAX)) return nullptr;
    // No option here fetches, loads or substitutes anything.
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, options);
    if (!doc) return nullptr;
    // Replies never carry a document type: one that does could declare
    // entities that expand when a text is read.
    if (!xmlDocGetRootElement(doc) || doc->intSubset || doc->extSubset) {
        // No XMLDocument owns the tree yet, so it has to be freed by hand on this path.
        xmlFreeDoc(doc);
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<XMLDocument>(new XMLDocument(doc));
}

namespace {

// Namespace declarations of a template are held as attributes of this
// prefix, which no template uses otherwise, so they keep their place
// among the attributes.
const char* const kDeclarationPrefix = "_";

// Maps a declaration's name to the form the tree holds: xmlns:a becomes _xmlns:a, while id stays
// id.
std::string storedName(const char* name) {
    return std::strncmp(name, "xmlns", 5) == 0 ? std::string(kDeclarationPrefix) + name : name;
}

// The inverse of storedName, used when writing. Both parts are tested, so an ordinary name that
// merely starts with an underscore, such as _id, is left whole.
std::string writtenName(const char* name) {
    if (std::strncmp(name, kDeclarationPrefix, 1) == 0 && std::strncmp(name + 1, "xmlns", 5) == 0) return name + 1;
    return name;
}

// Quotes, newlines and tabs are escaped in attributes only: a reader turns a raw newline or tab
// there into a space, and a raw quote would end the value. A carriage return is escaped
// everywhere, since XML readers turn a raw one into a newline.
void escapeInto(std::string& out, const std::string& value, bool attribute) {
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\n': out += attribute ? "&#10;" : "\n"; break;
        case '\t': out += attribute ? "&#9;" : "\t"; break;
        default: out += c;
        }
    }
}

void writeNode(std::string& out, xmlNodePtr node) {
    // CDATA is written as ordinary escaped text, which reads back as the same characters.
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        escapeInto(out, node->content ? reinterpret_cast<const char*>(node->content) : "", false);
        return;
    }
    // Comments, processing instructions and other node kinds leave no trace in the output.
    if (node->type != XML_ELEMENT_NODE) return;
    out += '<';
    out += reinterpret_cast<const char*>(node->name);
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        out += ' ';
        out += writtenName(reinterpret_cast<const char*>(a->name));
        out += "=\"";
        // Gives a fresh string that must be freed, or null for an attribute without a value, which
        // is written as an empty one.
        xmlChar* v = xmlNodeListGetString(node->doc, a->children, 1);
        escapeInto(out, v ? reinterpret_cast<const char*>(v) : "", true);
        if (v) xmlFree(v);
        out += '"';
    }
    if (!node->children) {
        out += "/>";
        return;
    }
    out += '>';
    for (xmlNodePtr c = node->children; c; c = c->next) writeNode(out, c);
    out += "</";
    out += reinterpret_cast<const char*>(node->name);
    out += '>';
}

}  // namespace

std::unique_ptr<XMLDocument> XMLDocument::parseTemplate(const std::string& text) {
    std::string renamed;
    for (size_t i = 0; i < text.size(); ++i) {
        // Matches a plain space before the name, so a template has to put one in front of each
        // declaration. Only that space is consumed: the space and the prefix are appended, and the
        // next rounds copy the name itself, turning " xmlns:a" into " _xmlns:a".
        if (text.compare(i, 6, " xmlns") == 0) {
            renamed += " ";
            renamed += kDeclarationPrefix;
            continue;
        }
        renamed += text[i];
    }
    xmlDocPtr doc = xmlReadMemory(renamed.data(), static_cast<int>(renamed.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return nullptr;
    return std::unique_ptr<XMLDocument>(new XMLDocument(doc));
}

xmlNodePtr XMLDocument::root() const { return xmlDocGetRootElement(m_doc); }

std::vector<xmlNodePtr> XMLDocument::children(xmlNodePtr node) {
    std::vector<xmlNodePtr> out;
    if (!node) return out;
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            out.push_back(c);
        } else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            // Whitespace between elements is dropped, so indentation in a reply does not shift the
            // indexes childAt uses.
            if (!xmlIsBlankNode(c)) out.push_back(c);
        }
    }
    return out;
}

xmlNodePtr XMLDocument::childAt(xmlNodePtr node, size_t index) {
    // The list is built anew on each call; to visit all the children, call children() once
    // instead.
    std::vector<xmlNodePtr> all = children(node);
    return index < all.size() ? all[index] : nullptr;
}

xmlNodePtr XMLDocument::firstChildNamed(xmlNodePtr node, const char* name) {
    if (!node) return nullptr;
    for (xmlNodePtr c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(c->name), name) == 0) return c;
    return nullptr;
}

std::string XMLDocument::name(xmlNodePtr node) {
    return node && node->name ? reinterpret_cast<const char*>(node->name) : "";
}

bool XMLDocument::hasAttribute(xmlNodePtr node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && xmlHasProp(node, BAD_CAST name) != nullptr;
}

std::string XMLDocument::attribute(xmlNodePtr node, const char* name) {
    if (!node || node->type != XML_ELEMENT_NODE) return "";
    // The stored form is tried first, for templates, then the name as given. A missing attribute
    // and an empty one both come back as an empty string.
    xmlChar* v = xmlGetProp(node, BAD_CAST storedName(name).c_str());
    if (!v) v = xmlGetProp(node, BAD_CAST name);
    if (!v) return "";
    std::string s = reinterpret_cast<const char*>(v);
    xmlFree(v);
    return s;
}

// Names come as the tree holds them, so a template's xmlns:a is listed as _xmlns:a.
std::vector<std::pair<std::string, std::string>> XMLDocument::attributes(xmlNodePtr node) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!node || node->type != XML_ELEMENT_NODE) return out;
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        xmlChar* v = xmlNodeListGetString(node->doc, a->children, 1);
        out.emplace_back(reinterpret_cast<const char*>(a->name), v ? reinterpret_cast<const char*>(v) : "");
        if (v) xmlFree(v);
    }
    return out;
}

std::string XMLDocument::text(xmlNodePtr node) {
    if (!node) return "";
    // Joins the text of the node and of all its descendants, not just its direct text.
    xmlChar* v = xmlNodeGetContent(node);
    if (!v) return "";
    std::string s = reinterpret_cast<const char*>(v);
    xmlFree(v);
    return s;
}

void XMLDocument::setAttribute(xmlNodePtr node, const char* name, const std::string& value) {
    if (!node) return;
    // xmlSetProp takes the value as text and escapes it when written.
    xmlSetProp(node, BAD_CAST storedName(name).c_str(), BAD_CAST value.c_str());
}

void XMLDocument::setText(xmlNodePtr node, const std::string& value) {
    if (!node) return;
    // xmlNodeSetContent reads entity references in what it is given, so the value is escaped
    // first: a&b goes in as a&amp;b and is held as a&b. Former children of the node are replaced.
    xmlChar* escaped = xmlEncodeSpecialChars(node->doc, BAD_CAST value.c_str());
    xmlNodeSetContent(node, escaped);
    xmlFree(escaped);
}

void XMLDocument::appendCopyOf(xmlNodePtr node, const XMLDocument& other) {
    // The deep copy is made for m_doc and freed with it, so other may be destroyed afterwards;
    // node must belong to this document.
    xmlNodePtr copy = xmlDocCopyNode(other.root(), m_doc, 1);
    if (copy) xmlAddChild(node, copy);
}

std::string XMLDocument::serialize(xmlNodePtr node) {
    std::string out;
    if (node) writeNode(out, node);
    return out;
}

}  // namespace talvopapers
