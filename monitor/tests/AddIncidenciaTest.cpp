/*
 * Checks the incident dialog against a test database: the texts of LINEACOMANDA, read by
 * ReadIncidents, become grid buttons, and exec() must return 1 for an accepted text and 2 for an
 * exit. The text travels through the fixture's string texto, which the dialog shows at first,
 * replaces when a text is accepted and leaves alone on exit. Where the dialog runs modally,
 * later() queues the touches before exec(), which does not return until the dialog closes.
 */
#include "db/Error.h"
#include "monitor/dialogs/AddIncidencia.h"
#include "touch/BitBtnWithColor.h"
#include "touch/GPanel.h"
#include "touch/SetTouchBtn.h"
#include "touch/TouchImages.h"
#include "touch/TouchKeyboard.h"

#include "touch/tests/TouchTestEnv.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using touchtest::later;

class AddIncidencia : public ::testing::Test {
protected:
    touchtest::ProgramFolders folders;
    testsupport::TestDatabase database{testsupport::Schema::Business};
    std::string texto;

    // The texts are SQL literals with their own quotes, so that NULL and '' stay different. Of the
    // six rows, NULL and the second 'Falta producto' must vanish, which leaves the four the test
    // counts.
    void storeIncidents() {
        const char *texts[] = {"'Quemado'", "'Falta producto'", "NULL", "''", "'Falta producto'",
                               "'Cliente alérgico: cambiar la guarnición por verduras a la plancha sin sal ni aceite'"};
        int id = 1;
        for (const char *t : texts)
            database.exec("INSERT INTO LINEACOMANDA (IDCOMANDA, DESC_INCIDENCIA) VALUES (" + std::to_string(id++) + ", " + t + ")");
    }
    static std::vector<std::string> captions(TFAddIncidencia &d) {
        std::vector<std::string> out;
        for (int i = 0; i < d.Grid()->Count; ++i)
            if (!d.Grid()->GetItem(i)->IsPageButton())
                out.push_back(d.Grid()->GetItem(i)->Caption);
        return out;
    }
    // Goes through the on-screen keyboard, where the space is a key with a name. A refused key
    // ends only this helper, since ASSERT returns from the function it is in: the calling test
    // goes on.
    static void type(TFAddIncidencia &d, const std::string &text) {
        for (QChar c : QString::fromStdString(text))
            ASSERT_TRUE(d.TouchKeyboard1->PressKey(c == ' ' ? QStringLiteral("Space") : QString(c))) << text;
    }
};

TEST_F(AddIncidencia, StoredTextsBecomeButtons) {
    storeIncidents();
    // Declared before the dialog, which gets plain pointers to them, so that they are destroyed
    // after it.
    const auto nav32 = touch::MakeNavImageList(32), nav48 = touch::MakeNavImageList(48);
    TFAddIncidencia dialog(nullptr, texto, TFAddIncidencia::ReadIncidents(database.tr()), nav32.get(), nav48.get());
    EXPECT_EQ(dialog.windowTitle(), "Añadir Incidencia");
    EXPECT_EQ(dialog.Title(), "INCIDENCIAS");
    EXPECT_EQ(dialog.objectName(), "FAddIncidencia");
    EXPECT_EQ(dialog.DesignedSize(), QSize(1018, 794));
    // Each side is cut on its own: on a free area of 1280x720, 1018x794 becomes 1018x720.
    EXPECT_EQ(dialog.size(), dialog.DesignedSize().boundedTo(dialog.ScreenArea().size())) << "no larger than its screen";
    EXPECT_TRUE(dialog.spTouchKB->isHidden());
    EXPECT_EQ(dialog.pnBusqueda->Color_1(), QColor(8, 158, 95));
    EXPECT_EQ(dialog.LBTotalIncidencias->text(), "4");
    // Distinct, in the database's order, the empty text included, NULL left out.
    const auto shown = captions(dialog);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], "");
    EXPECT_EQ(shown[1], "Cliente alérgico: cambiar la guarnición por verduras a la plancha sin sal ni aceite");
    EXPECT_EQ(shown[2], "Falta producto");
    EXPECT_EQ(shown[3], "Quemado");
    EXPECT_EQ(dialog.Grid()->PerPage(), 15);
    EXPECT_EQ(dialog.Grid()->GetItem(3)->Control->text(), "Quemado");
    EXPECT_EQ(dialog.Grid()->GetItem(3)->Control->FaceColor(), QColor(8, 158, 95));
    EXPECT_EQ(dialog.edIncidencia->maxLength(), 50);
    // The accept button's right edge lies in the last 100 pixels of the footer, without running
    // over the exit button.
    EXPECT_GT(dialog.btnAceptar->x() + dialog.btnAceptar->width(), dialog.pnPie->width() - 100);
    EXPECT_LE(dialog.btnAceptar->x() + dialog.btnAceptar->width(), dialog.botonSalir->x());

    touchtest::ModalWatchdog guard;
    later([&] {
        EXPECT_TRUE(dialog.grab().save(touchtest::screenshotPath("incident_dialog.png")));
        dialog.Grid()->GetItem(3)->Control->click();
    });
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(texto, "Quemado");
    EXPECT_EQ(dialog.Grid(), nullptr) << "the grid goes when the dialog closes";
}

struct ResultCase {
    const char *what;
    std::function<void(TFAddIncidencia &)> act;
    // What exec() must return; the next field is what the caller's string must hold afterwards.
    int result;
    std::string text;
};

TEST_F(AddIncidencia, TypedTextExitAndEscape) {
    const ResultCase cases[] = {
        {"typed and Enter", [](TFAddIncidencia &d) { type(d, "sin sal"); d.TouchKeyboard1->PressKey("Enter"); }, 1, "sin sal"},
        {"typed and accept", [](TFAddIncidencia &d) { type(d, "frio"); d.btnAceptar->click(); }, 1, "frio"},
        {"accept empty", [](TFAddIncidencia &d) { d.btnAceptar->click(); }, 1, ""},
        {"typed then exit", [](TFAddIncidencia &d) { type(d, "frio"); d.botonSalir->click(); }, 2, "antes"},
        {"Esc then accept", [](TFAddIncidencia &d) {
             type(d, "tarde");
             QTest::keyClick(d.edIncidencia, Qt::Key_Escape);
             EXPECT_TRUE(d.isVisible()) << "Esc does not close";
             d.btnAceptar->click();
         }, 1, "tarde"},
        {"Esc then close box", [](TFAddIncidencia &d) { d.TouchKeyboard1->PressKey("Esc"); d.close(); }, 2, "antes"},
        {"erase button", [](TFAddIncidencia &d) { type(d, "xyz"); d.botonBorraComentario->click(); type(d, "ok"); d.btnAceptar->click(); }, 1, "ok"},
    };
    for (const ResultCase &c : cases) {
        // Not empty, so that an accepted empty text ("") and an exit ("antes" kept) can be told
        // apart.
        texto = "antes";
        TFAddIncidencia dialog(nullptr, texto, TFAddIncidencia::ReadIncidents(database.tr()));
        EXPECT_EQ(dialog.edIncidencia->text(), "antes") << "the caller's text is shown";
        EXPECT_EQ(dialog.LBTotalIncidencias->text(), "0");
        EXPECT_EQ(dialog.Grid()->Count, 0);
        // Without this the typed text would join "antes", and the empty accept would return it.
        dialog.edIncidencia->clear();
        touchtest::ModalWatchdog guard;
        later([&] { c.act(dialog); });
        EXPECT_EQ(dialog.exec(), c.result) << c.what;
        EXPECT_EQ(texto, c.text) << c.what;
    }
}

TEST_F(AddIncidencia, AtMostFiftyCharactersCanBeTyped) {
    TFAddIncidencia dialog(nullptr, texto, TFAddIncidencia::ReadIncidents(database.tr()));
    // Every one of the 60 presses must still be taken by the keyboard, or type() fails; it is the
    // field that stops at 50.
    type(dialog, std::string(60, 'a'));
    EXPECT_EQ(dialog.edIncidencia->text().size(), 50);
}

// Has a suite name of its own because GoogleTest does not let TEST and TEST_F share one, and the
// fixture would bring the Business schema.
TEST(AddIncidenciaQuery, AnErrorReachesTheCaller) {
    touchtest::ProgramFolders folders;
    testsupport::TestDatabase empty{testsupport::Schema::Empty};
    EXPECT_THROW(TFAddIncidencia::ReadIncidents(empty.tr()), db::Error);
}

}  // namespace
