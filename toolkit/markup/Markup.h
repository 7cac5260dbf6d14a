// The skin markup reader: parses a document into a table of elements and hands out node handles.
#pragma once

#include "toolkit/core/UIString.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace DuiLib {

class CMarkup;

// A handle to one element of a loaded document. A default-constructed handle, or one that
// walked off the tree, is empty: every query on it answers empty, 0 or false. Handles and the
// views they return stay valid until the document is loaded again or destroyed.
class CMarkupNode {
public:
    CMarkupNode() = default;

    bool IsValid() const { return m_markup != nullptr; }
    explicit operator bool() const { return IsValid(); }

    CMarkupNode GetParent() const;
    CMarkupNode GetSibling() const; // the next sibling
    CMarkupNode GetChild() const;   // the first child
    // The first child with this element name (case counts).
    CMarkupNode GetChild(std::u16string_view name) const;
    bool HasChildren() const;

    std::u16string_view GetName() const;
    // At most 64 per element: further ones in the text are ignored.
    int GetAttributeCount() const;
    std::u16string_view GetAttributeName(int index) const;
    std::u16string_view GetAttributeValue(int index) const;
    // The value of the first attribute with this name (case counts).
    std::optional<std::u16string_view> GetAttributeValue(std::u16string_view name) const;

private:
    friend class CMarkup;
    CMarkupNode(const CMarkup* markup, int element) : m_markup(markup), m_element(element) {}

    const CMarkup* m_markup = nullptr;
    int m_element = -1;
};

class CMarkup {
public:
    static constexpr int kMaxAttributes = 64;

    CMarkup() = default;
    CMarkup(const CMarkup&) = delete;
    CMarkup& operator=(const CMarkup&) = delete;

    // Parses wide text. On failure the document is empty and the error is kept.
    bool Load(std::u16string_view text);
    // Decodes UTF-8 (a leading EF BB BF skipped, ill-formed bytes become U+FFFD) and parses.
    bool LoadFromBytes(std::span<const std::uint8_t> utf8);
    void Release();

    bool IsValid() const { return !m_elements.empty(); }
    // The first element of the document; empty when nothing is loaded.
    CMarkupNode GetRoot() const;

    // Empty after a successful load.
    const UiString& LastErrorMessage() const { return m_errorMessage; }
    // Up to 49 characters of the text at the error position.
    const UiString& LastErrorLocation() const { return m_errorLocation; }
    // How deep the elements nest: 1 for a lone root, 0 when nothing is loaded.
    int MaxDepth() const { return m_maxDepth; }

private:
    friend class CMarkupNode;
    class Parser;

    bool Parse(UiString text);

    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    struct Attribute {
        Span name;
        Span value;
    };
    struct Element {
        Span name;
        int parent = -1;
        int child = -1;
        int sibling = -1;
        std::uint32_t firstAttribute = 0;
        std::uint32_t attributeCount = 0;
    };

    std::u16string_view View(Span span) const {
        return std::u16string_view(m_text).substr(span.offset, span.length);
    }

    UiString m_text; // names and decoded values are spans of this buffer
    std::vector<Element> m_elements;
    std::vector<Attribute> m_attributes;
    UiString m_errorMessage;
    UiString m_errorLocation;
    int m_maxDepth = 0;
};

} // namespace DuiLib
