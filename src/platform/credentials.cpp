#include "platform/credentials.h"

#include <libsecret/secret.h>

#include <memory>

namespace vx::credentials {

namespace {

// The attribute that names a secret within the schema.
constexpr const char* kNameAttribute = "preset";

const SecretSchema* schema() {
    static const SecretSchema s = [] {
        SecretSchema made{};  // the reserved members stay zero
        made.name = "org.vexorin.VexOrinIDE.ApiKey";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {kNameAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &s;
}

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// Wipes the secret's memory before freeing it.
struct SecretFree {
    void operator()(gchar* p) const { secret_password_free(p); }
};
using SecretPtr = std::unique_ptr<gchar, SecretFree>;

struct TableUnref {
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using TablePtr = std::unique_ptr<GHashTable, TableUnref>;

// Attributes hold copies, freed with the table.
TablePtr attributes(std::optional<std::string_view> name) {
    TablePtr table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    if (name) g_hash_table_insert(table.get(), g_strdup(kNameAttribute), g_strndup(name->data(), name->size()));
    return table;
}

// A bus that cannot be reached, or one on which nobody provides the service, is "no Secret Service"; the
// library's own text follows in parentheses for whoever has to find out why.
Error failure(const GError* e) {
    std::string text;
    const bool unreachable = e->domain == G_IO_ERROR || e->domain == G_DBUS_ERROR;
    if (unreachable) {
        text = kServiceUnavailable;
        text += " (";
        text += e->message;
        text += ")";
    } else {
        text = e->message;
    }
    return error(std::move(text));
}

}  // namespace

Status store(std::string_view name, std::string_view label, std::string_view secret) {
    const TablePtr attrs = attributes(name);
    const std::string label_text(label);
    const std::string secret_text(secret);
    GError* raw = nullptr;
    const gboolean ok = secret_password_storev_sync(schema(), attrs.get(), SECRET_COLLECTION_DEFAULT,
                                                    label_text.c_str(), secret_text.c_str(), nullptr, &raw);
    ErrorPtr e(raw);
    if (!ok) {
        if (e) return failure(e.get());
        return error("secret not stored");
    }
    return {};
}

Result<std::optional<std::string>> lookup(std::string_view name) {
    const TablePtr attrs = attributes(name);
    GError* raw = nullptr;
    SecretPtr secret(secret_password_lookupv_sync(schema(), attrs.get(), nullptr, &raw));
    ErrorPtr e(raw);
    if (e) return failure(e.get());
    if (!secret) return std::optional<std::string>{};
    return std::optional<std::string>{std::string(secret.get())};
}

namespace {

Status clear(std::optional<std::string_view> name) {
    const TablePtr attrs = attributes(name);
    GError* raw = nullptr;
    // FALSE without an error only says that nothing matched.
    secret_password_clearv_sync(schema(), attrs.get(), nullptr, &raw);
    ErrorPtr e(raw);
    if (e) return failure(e.get());
    return {};
}

}  // namespace

Status remove(std::string_view name) { return clear(name); }

Status remove_all() { return clear(std::nullopt); }

}  // namespace vx::credentials
