// The JSON reader: parsing, member and path lookups, a value's text and the
// typed lookups that answer false when a value is missing or does not convert.
#include "framework/Json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Each member is there for one lookup outcome: "big" is past 2147483647, the largest 32-bit int,
// "txtnum" is a string that reads as a whole number and "txt" is one that does not, because of the
// space inside it.
const char *const kDoc = R"({"id": 12345, "name": "Eva", "total": 23.5, "neg": -7, "big": 3000000000,
    "ok": true, "none": null, "txtnum": "42", "txt": "4 2",
    "consumer": {"id": 77, "address": {"city": "Soria"}}, "list": [1, 2]})";

// Broken, unclosed and empty texts give no value at all. An array does parse, so a caller that
// needs an object must also ask IsObject, and Member on the array gives nothing instead of
// failing.
TEST(JsonTest, TextIsNotJsonAndNotAnObject) {
    EXPECT_FALSE(TJsonValue::Parse("no es json"));
    EXPECT_FALSE(TJsonValue::Parse("{\"a\": 1"));
    EXPECT_FALSE(TJsonValue::Parse(""));
    std::optional<TJsonValue> lista = TJsonValue::Parse("[1, 2]");
    ASSERT_TRUE(lista);
    EXPECT_FALSE(lista->IsObject());
    EXPECT_FALSE(lista->Member("a")) << "a non-object has no members";
}

// A path steps through nested objects at each dot, and a missing step anywhere answers false. Text
// comes from strings and numbers but not from booleans, null, objects or lists; an int comes only
// from a whole value that fits, so "total" (23.5) has a text and no int.
TEST(JsonTest, TypedPathLookups) {
    std::optional<TJsonValue> d = TJsonValue::Parse(kDoc);
    ASSERT_TRUE(d && d->IsObject());
    const struct {
        const char *ruta;
        std::optional<std::string> texto;
        std::optional<int> entero;
    } casos[] = {
        {"id", "12345", 12345},
        {"name", "Eva", std::nullopt},
        {"total", "23.5", std::nullopt},
        {"neg", "-7", -7},
        {"big", "3000000000", std::nullopt},
        {"ok", std::nullopt, std::nullopt},
        {"none", std::nullopt, std::nullopt},
        {"txtnum", "42", 42},
        {"txt", "4 2", std::nullopt},
        {"consumer.id", "77", 77},
        {"consumer.address.city", "Soria", std::nullopt},
        {"consumer.address", std::nullopt, std::nullopt},
        {"consumer.missing", std::nullopt, std::nullopt},
        {"missing.id", std::nullopt, std::nullopt},
        {"list", std::nullopt, std::nullopt},
    };
    // The outputs start from marks no case expects, which shows that a failed lookup leaves the
    // caller's variable alone: for "total", texto becomes "23.5" while entero stays -1.
    for (const auto &c : casos) {
        std::string texto = "previo";
        int entero = -1;
        EXPECT_EQ(d->TryGetText(c.ruta, texto), c.texto.has_value()) << c.ruta;
        EXPECT_EQ(texto, c.texto.value_or("previo")) << c.ruta;
        EXPECT_EQ(d->TryGetInt(c.ruta, entero), c.entero.has_value()) << c.ruta;
        EXPECT_EQ(entero, c.entero.value_or(-1)) << c.ruta;
    }
}

// Text is looser than TryGetText: it gives "true" for a boolean and "" for null, where the typed
// lookup answers false for both.
TEST(JsonTest, MembersTextsAndSerialising) {
    std::optional<TJsonValue> d = TJsonValue::Parse(kDoc);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Member("id")->Text(), "12345");
    EXPECT_EQ(d->Member("ok")->Text(), "true");
    EXPECT_EQ(d->Member("none")->Text(), "");
    EXPECT_FALSE(d->Member("nada"));
    std::optional<TJsonValue> consumidor = d->Member("consumer");
    ASSERT_TRUE(consumidor && consumidor->IsObject());
    // Members are written in key order and without spaces, so "address" comes before "id" although
    // kDoc has them the other way round.
    EXPECT_EQ(consumidor->Serialize(), R"({"address":{"city":"Soria"},"id":77})");
    // A serialised document parses back to the same document.
    EXPECT_EQ(TJsonValue::Parse(d->Serialize())->Serialize(), d->Serialize());
    // A member outlives the value it was taken from.
    std::optional<TJsonValue> ciudad;
    {
        std::optional<TJsonValue> otro = TJsonValue::Parse(R"({"a": {"b": "c"}})");
        ciudad = otro->Member("a");
    }
    EXPECT_EQ(ciudad->Member("b")->Text(), "c");
}

// Texts past the reader's bounds are refused before any document is built,
// with the reason; at the bounds they read and write back whole.
TEST(JsonTest, TextsPastTheBoundsAreRefusedWithTheirReason) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    auto objects = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "{\"a\": ";
        return s + "1" + std::string(depth, '}');
    };
    // The opening piece is 7 characters and the closing quote and brace take 2, so the run of x
    // fills what is left and the text is exactly kJsonMaxBytes long.
    std::string largo = "{\"a\": \"";
    largo += std::string(kJsonMaxBytes - largo.size() - 2, 'x') + "\"}";
    ASSERT_EQ(largo.size(), kJsonMaxBytes);
    const std::string anida = "el texto anida más de 32 niveles de listas y objetos";
    const std::string ocupa = "el texto ocupa más de 256 KB";
    const struct {
        const char *nombre;
        std::string texto;
        std::string refusal;  // empty: read
    } casos[] = {
        {"58,600 levels (117 KB), which overflowed the stack when written back",
         "{\"id\": " + nested(58600) + "}", anida},
        {"one level past the bound", nested(kJsonMaxDepth + 1), anida},
        {"objects past the bound", objects(kJsonMaxDepth + 1), anida},
        {"deep and never closed", std::string(100000, '['), anida},
        {"deep, never closed and past the length bound", std::string(300000, '['), ocupa},
        {"one byte past the length bound", largo + " ", ocupa},
        {"at the nesting bound", nested(kJsonMaxDepth), ""},
        {"objects at the nesting bound", objects(kJsonMaxDepth), ""},
        {"at the length bound", largo, ""},
    };
    // The 300000 open brackets break both bounds and must report the length, so that bound is
    // judged first. A trailing space counts towards it too.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        // A successful read must also clear the reason, hence the mark that has to be gone in the
        // accepted cases.
        std::string refusal = "previo";
        const std::optional<TJsonValue> v = TJsonValue::Parse(c.texto, &refusal);
        EXPECT_EQ(refusal, c.refusal);
        ASSERT_EQ(v.has_value(), c.refusal.empty());
        if (v) {
            EXPECT_EQ(v->Serialize(), TJsonValue::Parse(v->Serialize())->Serialize());
        }
    }
    // An empty reason together with no value is how a caller tells malformed JSON from a text that
    // is too long or too deep.
    std::string refusal = "previo";
    EXPECT_FALSE(TJsonValue::Parse("{\"a\": 1", &refusal));
    EXPECT_EQ(refusal, "") << "a text that is not JSON passes no bound";
}

}  // namespace
