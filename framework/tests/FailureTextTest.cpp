// A failure's text for a box: the engine's and the system's own words come
// after the program's sentence, never alone; the program's own sentences,
// where a box shows them as they are, stay as they are.
#include "framework/MessageHook.h"

#include "db/Query.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

const std::string kSentence = "No se ha podido leer la comanda. Vuelva a intentarlo.";

// The error a call throws.
template <class Call>
std::exception_ptr Thrown(Call call)
{
    try {
        call();
    } catch (...) {
        return std::current_exception();
    }
    ADD_FAILURE() << "nothing was thrown";
    return nullptr;
}

TEST(FailureText, TheEnginesAndTheSystemsWordsComeAfterTheSentence)
{
    testsupport::TestDatabase database;
    struct Case {
        const char *name;
        std::exception_ptr error;
        bool foreign;  // the engine's or the system's words
    };
    const Case cases[] = {
        {"the engine refuses a statement", Thrown([&] {
             db::Query q(database.tr());
             q.sql().add("SELECT NO_SUCH_COLUMN FROM RDB$DATABASE");
             q.open();
         }),
         true},
        {"the system refuses a file",
         Thrown([] { static_cast<void>(std::filesystem::file_size("/no/such/folder/file")); }), true},
        {"a database error the program words", Thrown([] { throw db::Error("No se ha guardado la comanda."); }),
         false},
        {"a sentence of the program's",
         Thrown([] { throw std::runtime_error("No se encuentra el fichero de formato /x.zrl."); }), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception &e) {
            const std::string words = e.what();
            ASSERT_FALSE(words.empty());
            EXPECT_EQ(EngineOrSystemError(e), c.foreign);
            EXPECT_EQ(ErrorText(kSentence, e), c.foreign ? kSentence + "\n\n" + words : words);
            EXPECT_EQ(FailureText(kSentence, words), kSentence + "\n\n" + words);
        }
    }
    EXPECT_EQ(FailureText(kSentence, ""), kSentence) << "nothing to add: the sentence alone";
}

}  // namespace
