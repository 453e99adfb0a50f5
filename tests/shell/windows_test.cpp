// Splash, about and wait windows: their controls, pictures by colour depth,
// the about box's sound and address, and the wait window's translation.

#include <QDesktopServices>
#include <QImage>
#include <QObject>
#include <QUrl>
#include <filesystem>
#include <memory>

#include "common/forms/dictionary.h"
#include "common/forms/system_helpers.h"
#include "common/forms/recording_sound.h"
#include "common/forms/translator.h"
#include "platform/ui/application.h"
#include "shell/about_form.h"
#include "shell/splash_form.h"
#include "shell/wait_message_form.h"
#include "shell_fixture.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// Points the program folder at a temporary one, so the windows find just the pictures a test puts
// there. root is built before the constructor's body runs, so its path is ready.
class WindowsTest : public ShellTest {
 protected:
  WindowsTest() { Settings().gExeDir = root.path().string(); }
  TempDir root;
};

// Receives opened addresses in place of a browser. Qt calls the handler by the name of its slot,
// so the class needs Q_OBJECT, the slot declaration and the moc include at the end.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  std::vector<QUrl> urls;

 public slots:
  void open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(WindowsTest, SplashShowsItsPictureWhenPresentAndGoesOnWithout) {
  EXPECT_STREQ(PictureFolderForDepth(8), "Bmp16/");
  EXPECT_STREQ(PictureFolderForDepth(16), "Bmp/");

  // The first form finds no picture below the temporary folder and must still come up; the second
  // runs after Splash.bmp has been written there.
  auto* bare = new TfrmSplashMain(Application);
  bare->DoCreate();
  EXPECT_TRUE(bare->Image1->Empty());
  EXPECT_EQ(bare->lblLoading->Caption(), "Loading Main...");
  EXPECT_EQ(bare->Label3->Caption(), " Norvik");
  EXPECT_EQ(bare->Caption(), "Norvik Transactions");
  // The base set 87 first: the size must not be computed from a stale client area.
  EXPECT_EQ(bare->ClientHeight(), 327);
  ShowFormForTest(bare);
  EXPECT_EQ(bare->ClientWidth(), 275);
  EXPECT_EQ(bare->ClientHeight(), 327);
  bare->Free();

  // Taken from the real screen, so the picture lands in the folder the form reads on this machine,
  // for example Bmp/Splash.bmp at depth 16.
  const std::string folder = PictureFolderForDepth(QGuiApplication::primaryScreen()->depth());
  EXPECT_EQ(Settings().gBmpDir, folder);
  std::filesystem::create_directories(root.path() / folder);
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(QString::fromStdString(root.file(folder + "Splash.bmp")), "BMP"));
  auto* splash = new TfrmSplashMain(Application);
  splash->DoCreate();
  EXPECT_FALSE(splash->Image1->Empty());
  ShowFormForTest(splash);
  splash->ProgressBar->SetPosition(40);
  // The pointer must not be used after this; pending events are run so that the closing is
  // finished within the test.
  splash->Close();  // frees itself
  ProcessEvents();
}

TEST_F(WindowsTest, AboutBoxPlaysItsSoundClosesAndOpensItsAddress) {
  RecordingSound sound;
  UrlRecorder recorder;
  // The handler holds for the whole process, so it is taken off again before recorder goes out of
  // scope.
  QDesktopServices::setUrlHandler("https", &recorder, "open");
  auto* about = new TfrmAbout(Application, nullptr);
  about->DoCreate();
  ShowFormForTest(about);
  EXPECT_EQ(about->Caption(), "About Norvik");
  ClickControl(about->Label7);
  ASSERT_EQ(recorder.urls.size(), 1u);
  EXPECT_EQ(recorder.urls[0].toString().toStdString(), kNorvikWebAddress);
  ClickControl(about->BitBtn1);
  // One wave in total: opening the box and clicking the address play nothing, the closing button
  // does.
  ASSERT_EQ(sound.waves.size(), 1u);
  EXPECT_EQ(sound.waves[0], root.path().string() + "/SOUND/Ding.wav");
  EXPECT_EQ(sound.modes[0], TSoundMode::Async);
  // Closing just hides this form, unlike the splash, so the test frees it.
  EXPECT_FALSE(about->isVisible());
  QDesktopServices::unsetUrlHandler("https");
  about->Free();
}

TEST_F(WindowsTest, AboutBoxShowsTheVersionAndEscClosesIt) {
  RecordingSound sound;
  auto* about = new TfrmAbout(Application, nullptr);
  about->DoCreate();
  ShowFormForTest(about);
  EXPECT_EQ(about->lblVersion->Caption(), "Version " + std::string(kNorvikVersion));
  // Without this an empty version would pass the comparison above.
  EXPECT_FALSE(std::string(kNorvikVersion).empty());
  PressKey(VK_ESCAPE);
  EXPECT_FALSE(about->isVisible());
  about->Free();
}

TEST_F(WindowsTest, AboutBoxAndWaitWindowAreTranslated) {
  TMemoryDictionary table(
      std::vector<TDictionaryRow>{{{"English", "About Norvik"}, {"German", "Uber Norvik"}}});
  TTranslator translator(nullptr);
  translator.SetrDataSet(&table);
  translator.SetrLanguage(German);
  auto* about = new TfrmAbout(Application, &translator);
  about->DoCreate();
  EXPECT_EQ(about->Caption(), "Uber Norvik");
  about->Free();

  // The wait window is given no translator: it follows gLanguage, seen here in its font. The scope
  // supplies an empty dictionary.
  TDictionaryScope dictionary(std::make_unique<TMemoryDictionary>());
  Settings().gLanguage = Japanese;
  auto* wait = new TfrmWaitMsg(Application);
  wait->DoCreate();
  EXPECT_EQ(wait->Font().Name, ufGetLanguageFont(Japanese));
  EXPECT_EQ(wait->Msg->Caption(), "");
  EXPECT_EQ(wait->ProgressBar->Max(), 100);
  wait->Free();
}

}  // namespace
}  // namespace norvik::test

#include "windows_test.moc"
