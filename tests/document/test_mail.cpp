// Mailing a project: the command with its save-first alert and panel, the message handed to a
// stand-in xdg-email found on PATH that records its arguments, and the script runner's rules.
#include "DocumentTestSupport.h"

#include "document/QMMailScripts.h"
#include "document/QMScriptController.h"
#include "document/QMSendToWebPagePanel.h"
#include "foundation/Log.h"
#include "show/QMAnimationGroup.h"
#include "support/ScopedTestSettings.h"
#include "support/StandInMailProgram.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// The expected text of the command's subject line; expectedArguments compares it whole, so
// changing the wording in the document code means changing it here too.
const QString subject = QStringLiteral("Publish My Quillmere Project");
// SetUp stores this under the submission address key, while expectedArguments spells the same
// address out inside its last argument, so the two have to change together.
const QString address = QStringLiteral("submit@quillmere.example");

// Answers the panel as a user would: types the description and presses Send or Cancel.
class ScriptedPanel : public QMSendToWebPagePanel {
public:
    // Sends or cancels from inside the modal run, before returning. The description is returned in
    // both cases, so the document must learn the choice from the call made here and not from the
    // returned text.
    QString runModal(QMDocument& document) override
    {
        ++runs;
        if (send)
            document.doSendToWebPage();
        else
            document.cancelSendToWebPage();
        return description;
    }
    QString description;
    bool send = true;
    int runs = 0;
};

// Fixture with a submission address, an xdg-email on PATH that records its arguments, a scripted
// panel and a capture of printed lines, so a test can tell which stage a command reached.
class MailTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_TRUE(files.isValid());
        settings.settings().setString(address, QMDocument::projectSubmissionAddressKey);
        // The argument decides how the program ends: with 0 the mailing succeeds, and the failure
        // test installs it again with 3.
        ASSERT_TRUE(mail.install(0));
        qmSetPrintSink([this](const std::string& line) { printed.push_back(line); });
    }
    // The sink set in SetUp captures this fixture, so it has to go before the fixture does; a
    // later print would otherwise write into a destroyed vector.
    void TearDown() override { qmSetPrintSink(nullptr); }

    QString recordPath() const { return mail.recordPath(); }
    // The arguments xdg-email got, or none when it did not run.
    std::optional<QStringList> recorded() const { return mail.recorded(); }

    // A project saved to a file, not edited since.
    std::unique_ptr<QMDocument> savedDocument()
    {
        // Writing the file gives the document the path that the command needs and leaves it
        // unedited. The panel remains a member of the fixture and is lent by address, so the
        // returned document must not outlive the test.
        auto document = open(xml(project({ demoItem(3) })));
        path = files.filePath(QStringLiteral("My Show.quillmere"));
        EXPECT_TRUE(document->writeToFile(path, QMDocument::documentTypeName));
        document->setSendToWebPagePanel(&panel);
        return document;
    }

    // Adds an animation, one undo step.
    static void edit(QMDocument& document)
    {
        auto item = std::make_shared<QMAnimationGroup>(QRectF(0, 24, 100, 31));
        item->setTrack(0);
        item->setLayer(1);
        item->setBehavior(document.newBehaviorOfClassName(QStringLiteral("QMBehaviorLineup")));
        ASSERT_NE(document.timeLineController().addAnimation(item), nullptr);
        // Closing the group ends the undo step here, so that later changes are not joined to this
        // one.
        document.undoManager().closeEventGroup();
    }

    // The full argument list in order. The attached file is at index 6 and the recipient comes
    // last, after the options.
    static QStringList expectedArguments(const QString& description, const QString& file)
    {
        return { QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"),
            QStringLiteral("Hello,\n\nPlease publish the attached project on the Quillmere web page.\n\n"
                           "Project Description:\n")
                + description + QLatin1Char('\n'),
            QStringLiteral("--attach"), file, QStringLiteral("Quillmere <submit@quillmere.example>") };
    }

    ScopedTestSettings settings;
    StandInMailProgram mail;
    QTemporaryDir files;
    ScriptedPanel panel;
    QString path;
    std::vector<std::string> printed;
};

} // namespace

TEST_F(MailTest, ASavedProjectGoesStraightToThePanelAndIsMailedWithItsDescription)
{
    auto document = savedDocument();
    ASSERT_FALSE(document->isDocumentEdited());
    ASSERT_TRUE(document->canSendProjectToDemoWebPage());
    // The second pass uses a null description, which must still send: the body then ends with the
    // "Project Description:" line and one empty line.
    for (const QString& description :
        { QStringLiteral("Autumn in the hills.\nFour tracks, one camera."), QString() }) {
        // Without removing the first pass's record, the second pass could succeed on old arguments
        // even if xdg-email had not run again.
        QFile::remove(recordPath());
        panel.description = description;
        document->sendProjectToDemoWebPage();
        EXPECT_TRUE(alerts.alerts().empty());
        ASSERT_TRUE(recorded()) << "xdg-email ran";
        EXPECT_EQ(*recorded(), expectedArguments(description, path));
    }
    EXPECT_EQ(panel.runs, 2);
    EXPECT_TRUE(printed.empty());
}

TEST_F(MailTest, CancellingThePanelSendsNothing)
{
    auto document = savedDocument();
    panel.send = false;
    panel.description = QStringLiteral("never mind");
    document->sendProjectToDemoWebPage();
    EXPECT_EQ(panel.runs, 1);
    // The flag tells the outcome: the panel did run and returned "never mind", yet the document
    // counts as not to be sent.
    EXPECT_FALSE(document->sendToWebPage());
    EXPECT_FALSE(recorded());
}

TEST_F(MailTest, AnEditedProjectAsksToBeSavedFirstAndCancelEndsTheCommand)
{
    auto document = savedDocument();
    edit(*document);
    ASSERT_TRUE(document->isDocumentEdited());

    // Answers are button positions, so 1 is "Cancel" and the 0 used further down is "Save".
    alerts.scriptAnswers({ 1 });
    document->sendProjectToDemoWebPage();
    ASSERT_EQ(alerts.alerts().size(), 1u);
    const Alert& alert = alerts.alerts()[0];
    EXPECT_EQ(alert.title, QStringLiteral("Send Project to Quillmere Web Page"));
    EXPECT_EQ(alert.message,
        QStringLiteral("You need to save your project first before it can be send. Save now?"));
    EXPECT_EQ(alert.buttons, (QStringList { QStringLiteral("Save"), QStringLiteral("Cancel") }));
    EXPECT_EQ(panel.runs, 0);
    EXPECT_FALSE(recorded());
    EXPECT_TRUE(document->isDocumentEdited());

    // "Save" writes the edit to the file, then the panel comes and the file is mailed.
    alerts.scriptAnswers({ 0 });
    document->sendProjectToDemoWebPage();
    EXPECT_FALSE(document->isDocumentEdited());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is read back to prove that the edit reached the disk: one demo item plus the added
    // animation makes 2.
    EXPECT_EQ(parse(file.readAll()).value(QStringLiteral("Items")).toList().size(), 2);
    EXPECT_EQ(panel.runs, 1);
    ASSERT_TRUE(recorded());
    // Index 6 is the path after --attach, as laid out in expectedArguments.
    EXPECT_EQ(recorded()->value(6), path);
}

TEST_F(MailTest, AFailedSaveSendsNothing)
{
    auto document = savedDocument();
    edit(*document);
    // The handler reports failure although the user chose "Save"; the command must stop there,
    // since mailing now would attach a file without the edit.
    document->setSaveHandler([] { return false; });
    alerts.scriptAnswers({ 0 });
    document->sendProjectToDemoWebPage();
    EXPECT_EQ(panel.runs, 0);
    EXPECT_FALSE(recorded());
}

TEST_F(MailTest, ADocumentWithoutAFileOffersNoCommand)
{
    // Opened from bytes and not written, so there is no file to attach. The command is called in
    // spite of the refusal, to show that it checks for itself and ends before the alert and the
    // panel.
    auto document = open(xml(project({ demoItem(3) })));
    document->setSendToWebPagePanel(&panel);
    EXPECT_FALSE(document->canSendProjectToDemoWebPage());
    document->sendProjectToDemoWebPage();
    EXPECT_EQ(panel.runs, 0);
    EXPECT_TRUE(alerts.alerts().empty());
}

TEST_F(MailTest, AMailProgramThatFailsOrIsMissingIsReportedAsAFailedCall)
{
    auto document = savedDocument();
    ASSERT_TRUE(mail.install(3));
    document->sendProjectToDemoWebPage();
    // A record exists because the program did start; the failure lies in how it ended, which the
    // printed line reports.
    EXPECT_TRUE(recorded()) << "it ran";
    EXPECT_EQ(printed, (std::vector<std::string> { "!!! Can't call Applescript Subroutine" }));

    std::unique_ptr<QMScriptController> script
        = QMScriptController::initWithScript(QStringLiteral("MailScripts"));
    ASSERT_NE(script, nullptr);
    // A failed call gives no value at all, which differs from a successful call that returns an
    // empty string.
    EXPECT_FALSE(script->callScriptFunction("createnewmessage", "Quillmere", address, subject, "body", path));
    EXPECT_TRUE(script->lastError().contains(QStringLiteral("no mail today")))
        << script->lastError().toStdString();

    QTemporaryDir emptyBin;
    // PATH now names just an empty directory, so no xdg-email can be started. The wording of this
    // error is left open and is merely required to exist.
    qputenv("PATH", emptyBin.path().toLocal8Bit());
    EXPECT_FALSE(script->callScriptFunction("createnewmessage", "Quillmere", address, subject, "body", path));
    EXPECT_FALSE(script->lastError().isEmpty());
}

TEST(ScriptController, ArgumentsEndAtTheFirstAbsentOneAndFailuresArePrinted)
{
    std::vector<QStringList> calls;
    // The handler notes its arguments by reference in a local vector and returns them joined with
    // "+", so each call shows both what arrived and what came back.
    ASSERT_TRUE(QMScriptController::registerScript(QStringLiteral("TestScripts"),
        { { QStringLiteral("echo"), [&](const QStringList& arguments, QString&) -> std::optional<QString> {
               calls.push_back(arguments);
               return arguments.join(QLatin1Char('+'));
           } } }));
    // A name that is already taken is refused, so the mail script cannot be replaced.
    EXPECT_FALSE(QMScriptController::registerScript(QStringLiteral("MailScripts"), {}));
    std::vector<std::string> printed;
    qmSetPrintSink([&](const std::string& line) { printed.push_back(line); });

    std::unique_ptr<QMScriptController> script
        = QMScriptController::initWithScript(QStringLiteral("TestScripts"));
    ASSERT_NE(script, nullptr);
    // The handler runs with an empty list and joins it to an empty string. A failed call would
    // have no value and so would not equal QString().
    EXPECT_EQ(script->callScriptFunction("echo"), QString());
    // The absent second argument ends the list, so "a3" is dropped and not moved up.
    EXPECT_EQ(script->callScriptFunction("echo", "a1", std::nullopt, "a3"), QStringLiteral("a1"));
    EXPECT_EQ(script->callScriptFunction("echo", "1", "2", "3", "4", "5"), QStringLiteral("1+2+3+4+5"));
    EXPECT_EQ(script->callScriptFunction("echo", QString(), "b"), QStringLiteral("+b")) << "empty is present";
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_TRUE(printed.empty());

    // An argument with a null character is refused before the handler runs, which is why the count
    // of calls stays at 4.
    EXPECT_FALSE(script->callScriptFunction("echo", QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    EXPECT_FALSE(script->callScriptFunction("nothing"));
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_EQ(printed,
        (std::vector<std::string> {
            "!!! Can't build Applescript parameters", "!!! Can't call Applescript Subroutine" }));
    qmSetPrintSink(nullptr);

    EXPECT_EQ(QMScriptController::initWithScript(QStringLiteral("NoSuchScript")), nullptr);
    // The registered handler refers to this test's local vector, so it must not stay registered
    // after the test returns.
    QMScriptController::unregisterScript(QStringLiteral("TestScripts"));
    EXPECT_EQ(QMScriptController::initWithScript(QStringLiteral("TestScripts")), nullptr);
}

TEST(MailScripts, MessageArgumentsLeaveOutWhatIsEmpty)
{
    EXPECT_EQ(qmMailMessageArguments("Quillmere", "a@b.example", "S", "B", "/p/x.quillmere"),
        (QStringList { "--utf8", "--subject", "S", "--body", "B", "--attach", "/p/x.quillmere",
            "Quillmere <a@b.example>" }));
    // No address set: the user fills in the recipient; xdg-email refuses empty option values.
    EXPECT_EQ(qmMailMessageArguments("Quillmere", "", "", "B", "/p/x.quillmere"),
        (QStringList { "--utf8", "--body", "B", "--attach", "/p/x.quillmere" }));
}
