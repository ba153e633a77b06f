/*
 * Turns the text of a release manifest into an update offer, or into nothing when its version is
 * not above the running one. Every failure becomes an error with one shared prefix. The version is
 * checked and compared before the platform entry is looked up. So a manifest without a newer
 * version is accepted even when it lists no package for this platform.
 */
#include "src/updater/manifest.h"

#include "records/json/reader.h"

namespace tn::updater {

namespace {

Error invalid(std::string_view reason)
{
    return Error("The update manifest is not valid: " + std::string(reason));
}

Result<std::string> required_text(const json::Value& object, std::string_view key)
{
    const json::Value* value = object.find(key);
    // An empty string counts as missing, so an offer never has a blank url or signature.
    if (!value || !value->is_string() || value->as_string().empty())
        return invalid("\"" + std::string(key) + "\" is missing or not a text");
    return value->as_string();
}

std::optional<std::string> optional_text(const json::Value& object, std::string_view key)
{
    const json::Value* value = object.find(key);
    // A value that is present but not text is ignored rather than rejected.
    if (!value || !value->is_string())
        return std::nullopt;
    return value->as_string();
}

} // namespace

Result<std::optional<UpdateOffer>> read_manifest(
    std::string_view text, const config::SemVer& current, std::string_view platform)
{
    auto parsed = json::parse(text);
    if (!parsed)
        return invalid(parsed.error().text());
    const json::Value& manifest = parsed.value();
    if (!manifest.is_object())
        return invalid("it is not a JSON object");

    UpdateOffer offer;
    offer.version = TRY(required_text(manifest, "version"));
    std::string_view version_text = offer.version;
    // Only one leading v or V is removed: "v1.3.29" parses as "1.3.29", while "vv1.3.29" fails.
    if (!version_text.empty() && (version_text.front() == 'v' || version_text.front() == 'V'))
        version_text.remove_prefix(1);
    auto version = config::SemVer::parse(version_text);
    if (!version)
        return invalid("the version \"" + offer.version + "\" is not a semantic version");
    if (!(version.value() > current))
        return std::optional<UpdateOffer>();
    // The offer keeps the version without its prefix, so "v1.3.29" is stored as "1.3.29".
    offer.version = std::string(version_text);
    offer.notes = optional_text(manifest, "notes");
    offer.date = optional_text(manifest, "pub_date");

    const json::Value* source = &manifest;
    // When there is a platforms object, url and signature come only from this platform's entry,
    // and any top-level ones are ignored. Without that object they come from the top level.
    if (const json::Value* platforms = manifest.find("platforms")) {
        source = platforms->find(platform);
        if (!source || !source->is_object())
            return invalid("it offers no package for " + std::string(platform));
    }
    offer.url = TRY(required_text(*source, "url"));
    offer.signature = TRY(required_text(*source, "signature"));
    return std::optional<UpdateOffer>(std::move(offer));
}

} // namespace tn::updater
