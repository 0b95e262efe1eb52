/*
 * Runs TReportEngine against a test database holding one kitchen order, from layout text to slip
 * lines, image, PDF and preview window. The fixture fills the tables, and its helpers build
 * engines on the shipped layout or on small layouts written by a test. Render gives the lines for
 * exact comparison, while Print is judged by its page count, its output file and its error text.
 * The PDF content is checked with external command-line tools, and that part is skipped where they
 * are absent.
 */
#include "reports/ReportEngine.h"
#include "reports/ReportPreview.h"

#include "reports/tests/ReportsTestSupport.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QtTestApp.h"
#include "testsupport/TestDatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <cstdio>
#include <filesystem>
#include <memory>

using ::testing::HasSubstr;
using ::testing::Not;
using reportstest::readFile;
using reportstest::writeFile;

namespace {

// Collects the standard output of a shell command until end of file. If the command can't be
// started the result is empty, so the text expectations of the caller fail instead of the helper.
std::string run(const std::string &command) {
    std::string out;
    if (FILE *p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// Both tools must be found: the shell returns 0 only when the two lookups succeed.
bool havePoppler() { return std::system("command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") == 0; }

// The single quotes keep a path with spaces as one argument, and the dash sends the text to
// standard output, where run() reads it.
std::string pdfText(const std::string &pdf) { return run("pdftotext -layout '" + pdf + "' - 2>/dev/null"); }
std::string pdfInfo(const std::string &pdf) { return run("pdfinfo '" + pdf + "' 2>/dev/null"); }

std::string plateListo() { return reportstest::sourceDir() + "/reports/layouts/PlatoListo.zrl"; }

// A kitchen order of table 4 with a ready dish and its extra, and another dish.
class KitchenOrder : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs an application object before it can lay out text or open windows, so this comes
        // before any engine is used.
        testsupport::qtApp();
        db.exec("INSERT INTO SALON (SALON_, NOMBRE) VALUES (1, 'Terraza')");
        db.exec("INSERT INTO LOCALIZADOR (LOCALIZADOR_, TIPO, DESCLOC, SALON) VALUES ('M04', 'MESA', 'Mesa 4', 1)");
        db.exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE) VALUES ('01', 'Lucía')");
        db.exec("INSERT INTO ZELTORA (CODMON_, DESCMON) VALUES ('COCINA', 'Cocina caliente')");
        db.exec("INSERT INTO COMANDA (IDCOMANDA, NUMCOMANDA, LOCALIZADOR, TIPOLOCALIZADOR, NCOMENSALES, FECHAHORAENVIO) "
                "VALUES (7, 31, 'M04', 'MESA', 4, '2024-05-17 13:05:00')");
        line(501, 0, "Entrecot de ternera a la pimienta verde", 2, "'Poco hecho'", 0);
        line(501, 0, "Patatas fritas", 2, "NULL", 1);
        line(502, 1, "Ensalada César", 1, "NULL", 0);
    }
    // The concept is quoted here, but the comment goes into the SQL as it stands, so callers pass
    // either NULL or a literal with its own quotes.
    void line(int idLin, int numLin, const std::string &concepto, double cantidad, const std::string &comentario,
              int esExtra) {
        db.exec("INSERT INTO LINEACOMANDA (IDCOMANDA, IDENVIO_COMANDA, IDLIN_COMANDA, NUM_LIN_COMANDA, NUM_LIN, "
                "CONCEPTO, CANTIDAD, COMENTARIO, ESEXTRA, ESTADO_PREP, CODMON_, VENDEDOR_) VALUES (7, 1, " +
                std::to_string(idLin) + ", " + std::to_string(numLin) + ", " + std::to_string(numLin) + ", '" +
                concepto + "', " + std::to_string(cantidad) + ", " + comentario + ", " + std::to_string(esExtra) +
                ", '2', 'COCINA', '01')");
    }
    // The engine gets a pointer to the transaction of the fixture, so it must not be used after db
    // is gone.
    std::unique_ptr<TReportEngine> engine(const std::string &layout = plateListo()) {
        auto e = std::make_unique<TReportEngine>();
        e->SetTransaction(&db.tr());
        e->SetReportName(layout);
        return e;
    }
    // The counter gives each layout its own file, so a test can load a second layout without
    // overwriting the first.
    std::string layoutFile(const std::string &text) {
        const std::string path = db.dir().file("layout-" + std::to_string(++files) + ".zrl");
        writeFile(path, text);
        return path;
    }
    std::string pdf(const std::string &name) const { return db.dir().file(name); }
    // An empty result means Print succeeded; since the expected messages are not empty, that fails
    // the caller's substring check. Only EReportError is turned into text.
    std::string errorOf(TReportEngine &e) {
        try {
            e.Print();
        } catch (const EReportError &err) {
            return err.what();
        }
        return "";
    }

    testsupport::TestDatabase db;
    int files = 0;
};

}  // namespace

TEST_F(KitchenOrder, ReadyDishSlipPrintsToPdfOnePagePerCopy) {
    auto e = engine();
    e->SetParam("pIdLin", "501");
    e->Copies = 2;
    e->OutputFile = pdf("slip.pdf");
    e->Print();
    EXPECT_EQ(e->PagesPrinted(), 2);
    ASSERT_TRUE(std::filesystem::exists(e->OutputFile));
    // The page count and the existence of the file are checked before this point, so they still
    // count on a machine without the tools.
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) is not installed";

    const std::string info = pdfInfo(e->OutputFile);
    EXPECT_THAT(info, ::testing::ContainsRegex("Pages: +2\n"));
    EXPECT_THAT(info, ::testing::ContainsRegex("Title: +Plato listo\n"));
    // 80 mm is 80 / 25.4 * 72 = 226.77 points, so both 226 and 227 are accepted, with or without
    // decimals. The height depends on the content and is left open.
    EXPECT_THAT(info, ::testing::ContainsRegex("Page size: +22[67](\\.[0-9]+)? x [0-9.]+ pts")) << "80 mm wide";

    const std::string text = pdfText(e->OutputFile);
    // With its quantity the dish name takes 43 characters, more than the 42 columns of a line, so
    // only its beginning can be expected in one piece.
    for (const char *expected : {"PLATO LISTO", "Cocina caliente", "Mesa 4", "Terraza", "Comanda: 31",
                                 "Comensales: 4", "Camarero: Lucía", "Pedido: 13:05", "2 x Entrecot de",
                                 "+ Patatas fritas", "* Poco hecho", "Copia 1 de 2", "Copia 2 de 2"})
        EXPECT_THAT(text, HasSubstr(expected)) << text;
    EXPECT_THAT(text, Not(HasSubstr("Ensalada"))) << "only the line asked for";
}

TEST_F(KitchenOrder, ReadyDishSlipLines) {
    auto e = engine();
    e->SetParam("pIdLin", "502");
    const TSlip slip = e->Render();
    std::vector<std::string> texts;
    for (const auto &l : slip) texts.push_back(l.text);
    ASSERT_GE(texts.size(), 10u);
    // The title has 11 characters, which leaves 10 of the 21 columns free, 5 of them on the left.
    // Trailing blanks are not kept.
    EXPECT_EQ(texts[0], "     PLATO LISTO") << "centred in 21 large columns";
    EXPECT_TRUE(slip[0].large && slip[0].bold);
    EXPECT_THAT(texts, ::testing::Contains("1 x Ensalada César"));
    EXPECT_THAT(texts, Not(::testing::Contains(HasSubstr("*")))) << "no comment line without a comment";
    // Right-aligned: 30 blanks and 12 characters make up the 42 normal columns.
    EXPECT_EQ(texts.back(), "                              Copia 1 de 1");
    // The length is taken from a QString because accented letters use two bytes in UTF-8 and would
    // count double in a std::string.
    for (const auto &l : slip) EXPECT_LE(QString::fromStdString(l.text).size(), l.large ? 21 : 42) << l.text;
}

TEST_F(KitchenOrder, ItsOwnTransactionWhenGivenOnlyTheConnection) {
    TReportEngine e;
    // No SetTransaction here: with just the connection, the engine has to provide the transaction
    // for its query.
    e.SetDatabase(&db.db());
    e.SetReportName(plateListo());
    e.SetParam("pIdLin", "502");
    e.OutputFile = pdf("own.pdf");
    e.Print();
    EXPECT_TRUE(std::filesystem::exists(e.OutputFile));
}

// Each case changes a working engine in one respect. Whatever the failure, Print must report no
// pages and leave no output file behind.
TEST_F(KitchenOrder, PrintFailures) {
    struct Case {
        const char *name;
        std::function<void(TReportEngine &)> setup;
        std::string message;
    } cases[] = {
        {"missing parameter", [](TReportEngine &) {}, "Falta el valor del parámetro «pIdLin» del formato de informe «" + plateListo() + "»."},
        {"no such line", [](TReportEngine &x) { x.SetParam("pIdLin", "999"); }, "No hay datos que imprimir"},
        {"not a number", [](TReportEngine &x) { x.SetParam("pIdLin", "501 OR 1=1"); }, "Error en la consulta del formato de informe"},
        {"no copies", [](TReportEngine &x) { x.SetParam("pIdLin", "501"); x.Copies = 0; }, "Número de copias no válido: 0."},
        {"unknown printer",
         [](TReportEngine &x) {
             x.SetParam("pIdLin", "501");
             // Without an output file Print goes to the named printer, so the path set by the loop
             // has to be cleared.
             x.OutputFile.clear();
             x.PrinterName = "Impresora que no existe";
         },
         "La impresora «Impresora que no existe» no está instalada en el sistema."},
        {"unwritable file",
         [](TReportEngine &x) {
             x.SetParam("pIdLin", "501");
             x.OutputFile = "/no/such/folder/slip.pdf";
         },
         "No se puede escribir el fichero «/no/such/folder/slip.pdf»."},
    };
    for (const auto &c : cases) {
        auto e = engine();
        // A file of its own for each case, set before setup() so that a case can replace or clear
        // it. A PDF left by one case can't then disturb the existence check of another.
        e->OutputFile = pdf(std::string(c.name) + ".pdf");
        c.setup(*e);
        EXPECT_THAT(errorOf(*e), HasSubstr(c.message)) << c.name;
        EXPECT_EQ(e->PagesPrinted(), 0) << c.name;
        // The printer case has no path to look for.
        if (!e->OutputFile.empty()) {
            EXPECT_FALSE(std::filesystem::exists(e->OutputFile)) << c.name;
        }
    }
}

TEST_F(KitchenOrder, UnreadableLayoutsGiveAClearError) {
    const std::string rpt = db.dir().file("PlatoListo.rpt");
    // The explicit lengths make a file of 8 + 504 = 512 bytes, zeros included. The engine must
    // recognise it and say what it is, not complain about layout syntax.
    writeFile(rpt, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
    const std::string missing = db.dir().file("nothing.zrl");
    const std::string broken = layoutFile("ZRL 1\n[Header]\n<huge>Hola\n");
    struct Case {
        std::string path, message;
    } cases[] = {
        {rpt, "es un informe de Crystal Reports (.rpt)"},
        {missing, "No se encuentra el fichero de formato " + missing + "."},
        {broken, "línea 3: estilo desconocido «huge»"},
    };
    for (const auto &c : cases) {
        auto e = engine(c.path);
        e->OutputFile = pdf("unreadable.pdf");
        EXPECT_THAT(errorOf(*e), HasSubstr(c.message)) << c.path;
        EXPECT_FALSE(std::filesystem::exists(e->OutputFile));
    }
    // Existence says nothing about readability: it is true even for a file that Print refuses.
    EXPECT_TRUE(engine(rpt)->ReportExists()) << "the monitor tests existence before it prints";
}

TEST_F(KitchenOrder, ParametersAreBoundNeverPastedIntoTheSql) {
    auto e = engine(layoutFile("ZRL 1\n[Parameters]\npConcepto\n[Query]\n"
                               "SELECT CONCEPTO FROM LINEACOMANDA WHERE CONCEPTO = :pConcepto\n"
                               "[Detail]\n{CONCEPTO}\n"));
    // Pasted between quotes, this value would turn the condition into one that is true for each
    // row. Bound, it is compared as plain text and matches none, and Render then returns an empty
    // slip without an error.
    e->SetParam("pConcepto", "x' OR '1'='1");
    EXPECT_THAT(e->Render(), ::testing::IsEmpty());
    // The same engine is used again, so Render has to run the query with the new value and not
    // keep the earlier result.
    e->SetParam("pConcepto", "Ensalada César");
    ASSERT_EQ(e->Render().size(), 1u);
}

TEST_F(KitchenOrder, FieldsFormatsAndConditionsOverRows) {
    auto e = engine(layoutFile(
        "ZRL 1\n[Report]\nColumns=30\n[Parameters]\npId=7\n[Query]\n"
        "SELECT CONCEPTO, CANTIDAD, COMENTARIO, ESEXTRA, HORAENVIO, IDLIN_COMANDA FROM LINEACOMANDA\n"
        "WHERE IDCOMANDA = :pId ORDER BY IDLIN_COMANDA, ESEXTRA\n"
        "[Header]\nComanda {:pId}: {CONCEPTO,cut}\n"  // cut is a style word, not a field option
        "[Detail]\n<ifnot=esextra>{IDLIN_COMANDA,>4} {cantidad,>5|0.00} {CONCEPTO,16}|\n"
        "<if=ESEXTRA>     + {CONCEPTO}\n<if=COMENTARIO>       ({COMENTARIO})\n"
        "[Footer]\nÚltima: {CONCEPTO}\n"));
    // What follows the comma in a field must be a width, so the whole layout is rejected.
    EXPECT_THROW(e->Render(), EReportError) << "{CONCEPTO,cut} is no valid width";

    e = engine(layoutFile(
        "ZRL 1\n[Report]\nColumns=30\n[Parameters]\npId=7\n[Query]\n"
        "SELECT CONCEPTO, CANTIDAD, COMENTARIO, ESEXTRA, IDLIN_COMANDA FROM LINEACOMANDA\n"
        "WHERE IDCOMANDA = :pId ORDER BY IDLIN_COMANDA, ESEXTRA\n"
        "[Header]\nComanda {:pId}: {CONCEPTO}\n"
        "[Detail]\n<ifnot=esextra>{IDLIN_COMANDA,>4} {cantidad,>5|0.00} {CONCEPTO,16}|\n"
        "<if=ESEXTRA>     + {CONCEPTO}\n<if=COMENTARIO>       ({COMENTARIO})\n"
        "[Footer]\nÚltima: {CONCEPTO}\n"));
    std::vector<std::string> texts;
    for (const auto &l : e->Render()) texts.push_back(l.text);
    // Header fields come from the first row and footer fields from the last. The header breaks
    // after 30 columns: 11 for the prefix and 19 for the start of the name. In the detail, >4 and
    // >5 align right, and 16 cuts the long name to "Entrecot de tern" or pads "Ensalada César"
    // with two blanks before the bar. The id comes from the default pId=7, and field names match
    // columns in any case.
    EXPECT_THAT(texts, ::testing::ElementsAre("Comanda 7: Entrecot de ternera", "a la pimienta verde",
                                              " 501  2,00 Entrecot de tern|", "       (Poco hecho)",
                                              "     + Patatas fritas", " 502  1,00 Ensalada César  |",
                                              "Última: Ensalada César"));
}

TEST_F(KitchenOrder, AnUnknownColumnIsNamedWithItsLine) {
    auto e = engine(layoutFile("ZRL 1\n[Query]\nSELECT CONCEPTO FROM LINEACOMANDA\n[Detail]\n{CONCEPTO}\n{PRECIO}\n"));
    try {
        e->Render();
        // Reached only if Render accepts the unknown column, which would otherwise pass unnoticed.
        FAIL();
    } catch (const EReportError &err) {
        EXPECT_THAT(err.what(), HasSubstr("El campo «PRECIO» de la línea 6"));
        EXPECT_THAT(err.what(), HasSubstr("no es una columna de su consulta"));
    }
}

TEST_F(KitchenOrder, QueryWithAnUndeclaredParameter) {
    auto e = engine(layoutFile("ZRL 1\n[Query]\nSELECT CONCEPTO FROM LINEACOMANDA WHERE IDLIN_COMANDA = :pIdLin\n"
                               "[Detail]\n{CONCEPTO}\n"));
    EXPECT_THROW(
        {
            try {
                e->Render();
            } catch (const EReportError &err) {
                EXPECT_THAT(err.what(), HasSubstr("usa el parámetro «:pIdLin», que no está declarado en [Parameters]"));
                // Thrown again after the text is checked, because EXPECT_THROW must see the
                // exception leave the block.
                throw;
            }
        },
        EReportError);
}

TEST_F(KitchenOrder, SlipImageKeepsTheColumnGrid) {
    // 42 characters fill the width between the margins; nothing reaches the right margin.
    auto e = engine(layoutFile("ZRL 1\n[Header]\n" + std::string(42, 'M') + "\n<large bold>" + std::string(21, 'W') +
                               "\n<right>" + std::string(10, '#') + "\n"));
    const double dpi = 203;
    const QImage image = e->RenderImage(dpi);
    // 80 mm at 203 dpi gives 639 pixels, and the 4 mm margin gives 32, so the text belongs between
    // about 32 and 607.
    EXPECT_EQ(image.width(), qRound(80 / 25.4 * dpi));
    const int marginPx = qRound(4 / 25.4 * dpi);
    int minX = image.width(), maxX = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    EXPECT_GE(minX, marginPx - 1);
    EXPECT_LE(maxX, image.width() - marginPx + 1);
    // The 72 mm between the margins divided by 42 columns is about 13.7 pixels each, so a slack of
    // 12 is less than one column. A blank image fails here as well, since maxX stays at -1.
    EXPECT_GE(maxX, image.width() - marginPx - 12) << "the text reaches the right margin";
}

TEST_F(KitchenOrder, ReadyDishSlipPictureForAPerson) {
    auto e = engine();
    e->SetParam("pIdLin", "501");
    e->Copies = 2;
    const QImage image = e->RenderImage(203, 2);
    // Written to the artifact directory and not to the database's temporary one, so that the
    // picture can be looked at after the run.
    const std::string file = reportstest::artifactDir() + "/PlatoListo.png";
    ASSERT_TRUE(image.save(QString::fromStdString(file)));
    EXPECT_GT(image.height(), image.width()) << "a slip of this many lines is longer than wide";
    e->OutputFile = reportstest::artifactDir() + "/PlatoListo.pdf";
    e->Print();
    std::printf("slip picture: %s, and as printed: %s\n", file.c_str(), e->OutputFile.c_str());
}

TEST_F(KitchenOrder, PreviewAsksForMissingParameters) {
    testsupport::MessageRecorder recorder;
    auto e = engine();
    // No value stands for a cancelled dialog; Preview then gives up and returns null without
    // opening a window.
    recorder.answerInput(std::nullopt);
    EXPECT_EQ(e->Preview(), nullptr) << "cancelled";
    ASSERT_EQ(recorder.inputs().size(), 1u);
    EXPECT_EQ(recorder.inputs()[0].caption, "Plato listo");
    EXPECT_EQ(recorder.inputs()[0].prompt, "Valor de pIdLin:");

    // The parameter is still missing after the cancel, so the second Preview asks again and this
    // time gets an answer.
    recorder.answerInput("501");
    e->PreviewState = TReportEngine::WindowState::Maximized;
    QWidget *window = e->Preview();
    ASSERT_NE(window, nullptr);
    auto *preview = qobject_cast<TReportPreview *>(window);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), "Plato listo");
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(preview->Page().isNull());
    // The engine reached through the window must hold the value typed in the dialog.
    EXPECT_EQ(preview->Engine().Param("pIdLin"), "501");
    preview->close();  // frees itself
    // No event loop runs in the test, so the deferred deletion of the closed window has to be
    // delivered by hand. Without it the window would outlive the test and the database it was made
    // from.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(recorder.messages().empty());
}
