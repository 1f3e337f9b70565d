#ifndef TALVO_CATALOGUE_XMLDOCUMENT_H
#define TALVO_CATALOGUE_XMLDOCUMENT_H

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

namespace talvopapers {

// The XML document layer the catalogue protocol is written with, over
// libxml2. Replies come from the network: parsing never touches the
// network, never substitutes entities, never loads a DTD, and refuses a
// document type declaration and a text over the size cap
// ("catalogue.xml_max_bytes", default 8 MiB).
// Request templates are parsed with parseTemplate, which keeps their
// namespace declarations as plain attributes in their place, so that a
// tree is written back in the template's attribute order.
class XMLDocument {
public:
    ~XMLDocument();
    XMLDocument(const XMLDocument&) = delete;
    XMLDocument& operator=(const XMLDocument&) = delete;

    // Null for data that is not one well-formed document.
    static std::unique_ptr<XMLDocument> parse(const std::string& text);
    static size_t maxBytes();
    // A template of this program (not outside data).
    static std::unique_ptr<XMLDocument> parseTemplate(const std::string& text);

    xmlNodePtr root() const;

    // The element and non-blank text children of a node, in order.
    static std::vector<xmlNodePtr> children(xmlNodePtr node);
    // children(node)[index], or null.
    static xmlNodePtr childAt(xmlNodePtr node, size_t index);
    // The first element child of that name, or null.
    static xmlNodePtr firstChildNamed(xmlNodePtr node, const char* name);
    static std::string name(xmlNodePtr node);
    static bool hasAttribute(xmlNodePtr node, const char* name);
    static std::string attribute(xmlNodePtr node, const char* name);
    // Every attribute in document order.
    static std::vector<std::pair<std::string, std::string>> attributes(xmlNodePtr node);
    static std::string text(xmlNodePtr node);

    static void setAttribute(xmlNodePtr node, const char* name, const std::string& value);
    static void setText(xmlNodePtr node, const std::string& value);
    // Adds a copy of other's root as the last child of node.
    void appendCopyOf(xmlNodePtr node, const XMLDocument& other);

    // The element as text: no indentation, empty elements in the short
    // form, markup in values escaped, surrounding blanks trimmed.
    static std::string serialize(xmlNodePtr node);

private:
    explicit XMLDocument(xmlDocPtr doc) : m_doc(doc) {}
    xmlDocPtr m_doc;
};

}  // namespace talvopapers

#endif
