// The front end draws a screen of widgets offscreen: the picture is not blank, buttons sit where
// the layout puts them, and a mouse click reaches the button under it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "OffscreenView.h"
#include "app/frontend/PngImage.h"
#include "engine/device/Device.h"
#include "engine/device/Screen.h"

using namespace engine;

namespace {

// Names the channels for the checks below, where vtest::Pixel is a plain array of three.
struct Pixel {
    int r, g, b;
};

// Gives each test a fresh window with the same four widgets, already drawn and snapped, so the
// tests can read pixels at once. A test that runs more frames has to snap again before it reads
// the picture.
class FrontendScreen : public vtest::OffscreenFixture {
protected:
    void SetUp() override {
        OffscreenFixture::SetUp();
        auto use = tw.Use();
        // A login-like screen: a panel, a title and two buttons at known places.
        GameObject* canvas = ui.MakeCanvas("Canvas");
        // Positions are offsets between centres with y upwards, so on the 1280 x 720 canvas the
        // panel covers x 240..1040 and y 110..610.
        GameObject* panel = ui.MakeWidget(canvas, "Panel", {800, 500}, {0, 0});
        panel->AddComponent<Image>()->SetColor(Color(0.2f, 0.6f, 0.2f));
        GameObject* title = ui.MakeWidget(panel, "Title", {600, 80}, {0, 180});
        Text* t = title->AddComponent<Text>();
        t->SetText("Vexmora <color=#FFFF00FF>sign in</color>");
        t->fontSize = 40;
        t->alignment = TextAnchor::MiddleCenter;
        // The button gets the counter's address, which lets a test read presses as a plain number.
        login = ui.MakeButton(panel, "LoginButton", {300, 80}, {-180, -120}, &loginClicks);
        login->GetComponent<Image>()->SetColor(Color(0.9f, 0.1f, 0.1f));
        guest = ui.MakeButton(panel, "GuestButton", {300, 80}, {180, -120}, &guestClicks);
        guest->GetComponent<Image>()->SetColor(Color(0.1f, 0.1f, 0.9f));
        screen.Frames(2);
        ASSERT_TRUE(screen.Snap());
    }

    Pixel At(int x, int y) const {  // SDL coordinates: origin upper left
        auto p = screen.AtWindow(x, y);
        return {p[0], p[1], p[2]};
    }
    // Screen coordinates (origin lower left) to the picture's rows.
    Pixel AtScreen(float x, float y) const { return At(int(x), screen.height - 1 - int(y)); }

    // The base class is constructed first, so screen already exists when these references bind to
    // its members.
    vtest::TestWorld& tw = screen.tw;
    vtest::Ui& ui = screen.ui;
    Button* login = nullptr;
    Button* guest = nullptr;
    int loginClicks = 0, guestClicks = 0;
};

// Each of these three tests wants one strong channel and the other two below 80, so no pixel can
// pass two of them. The login button's 0.9, 0.1, 0.1 is about 230, 26, 26, and the panel's 0.2,
// 0.6, 0.2 about 51, 153, 51.
bool Reddish(Pixel p) { return p.r > 150 && p.g < 80 && p.b < 80; }
bool Bluish(Pixel p) { return p.b > 150 && p.r < 80 && p.g < 80; }
bool Greenish(Pixel p) { return p.g > 100 && p.r < 80 && p.b < 80; }

TEST_F(FrontendScreen, ButtonsAreDrawnWhereTheLayoutPutsThem) {
    // The coordinates below are worked out for exactly this size, so another size stops the test
    // here instead of failing at every pixel.
    ASSERT_EQ(screen.width, 1280);
    ASSERT_EQ(screen.height, 720);
    EXPECT_EQ(tw->Service<Screen>().width, 1280);

    auto use = tw.Use();
    // The layout: centred 1280 x 720 canvas, panel centred, buttons 180 px either side.
    Rect lr = login->GetComponent<RectTransform>()->ScreenRect();
    Rect gr = guest->GetComponent<RectTransform>()->ScreenRect();
    // Canvas centre, minus the button's offset, minus half its width: 310. The other button starts
    // at 670, which leaves 60 pixels of panel between the two.
    EXPECT_FLOAT_EQ(lr.x, 640 - 180 - 150);
    EXPECT_FLOAT_EQ(lr.y, 360 - 120 - 40);
    EXPECT_FLOAT_EQ(gr.x, 640 + 180 - 150);
    EXPECT_FLOAT_EQ(gr.width, 300);

    // Inside each button its colour, just outside the panel's.
    struct Case { Rect r; bool (*inside)(Pixel); };
    // Pairs each rectangle with the colour test that its inside must pass, so both buttons go
    // through the same points.
    for (const Case& c : {Case{lr, Reddish}, Case{gr, Bluish}}) {
        for (Vec2 p : {Vec2(c.r.x + 3, c.r.y + 3), Vec2(c.r.XMax() - 3, c.r.YMax() - 3), Vec2(c.r.x + c.r.width / 2, c.r.y + 10)})
            EXPECT_TRUE(c.inside(AtScreen(p.x, p.y))) << "inside at " << p.x << "," << p.y;
        // One point three pixels beyond each side; a button drawn slightly too large or out of
        // place would cover at least one of them.
        for (Vec2 p : {Vec2(c.r.x - 3, c.r.y + 10), Vec2(c.r.XMax() + 3, c.r.y + 10), Vec2(c.r.x + 10, c.r.y - 3),
                       Vec2(c.r.x + 10, c.r.YMax() + 3)})
            EXPECT_TRUE(Greenish(AtScreen(p.x, p.y))) << "outside at " << p.x << "," << p.y;
    }
    // Outside the panel: the clear colour, not the panel.
    EXPECT_FALSE(Greenish(AtScreen(100, 100)));
}

TEST_F(FrontendScreen, PictureIsNotBlankAndTheTitleIsWritten) {
    // The clear colour, the panel and the two buttons make four flat colours, so a fifth has to
    // come from something drawn beyond the plain fills.
    EXPECT_GT(screen.Colours(), 4u) << "a blank or single-colour picture";

    // The skip leaves the test at once, so it stands after the colour check, which needs no font,
    // and before the checks on written text.
    if (frontend::DefaultFontFile().empty()) GTEST_SKIP() << "no DejaVu font on this machine";
    // The title's rectangle holds text: some pixels are neither panel green nor dark, and the
    // mark-up makes some of them yellow.
    int yellow = 0, light = 0;
    // The title's centre is 180 above the middle, which is window row 180, so its 80 rows are
    // 140..219 and its columns 340..939.
    for (int y = 360 - 180 - 40; y < 360 - 180 + 40; ++y)
        for (int x = 640 - 300; x < 640 + 300; ++x) {
            Pixel p = At(x, y);
            // Yellow and white differ only in blue. The panel's green of about 153 stays under
            // 200, so the background counts as neither.
            if (p.r > 200 && p.g > 200 && p.b < 80) ++yellow;
            else if (p.r > 200 && p.g > 200 && p.b > 200) ++light;
        }
    EXPECT_GT(yellow, 50);
    EXPECT_GT(light, 50);
}

TEST_F(FrontendScreen, ScreenshotIsACompressedPngOfTheSamePixels) {
    vtest::TempDir dir;
    std::string file = dir.File("shot.png");
    ASSERT_TRUE(screen.Screenshot(file));
    std::ifstream in(file, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG file starts with a byte that is not text, and the three letters follow it.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    // Stored uncompressed the picture took 3.7 MB; flat panels and buttons compress to a little.
    const size_t raw = size_t(screen.width) * size_t(screen.height) * 4;
    // A twentieth of the 3,686,400 raw bytes is 184,320.
    EXPECT_LT(std::filesystem::file_size(file), raw / 20);

    int w = 0, h = 0;
    std::vector<uint8_t> back;
    std::string error;
    ASSERT_TRUE(frontend::ReadPng(file, w, h, back, error)) << error;
    ASSERT_EQ(w, screen.width);
    ASSERT_EQ(h, screen.height);
    ASSERT_EQ(back.size(), screen.rgba.size());
    size_t differ = 0;
    // Every fourth byte is alpha and is left out. The differences are added up so that a failure
    // reports one number rather than one line a byte. No frame runs after SetUp's snap, so the
    // file and rgba show the same picture.
    for (size_t i = 0; i < back.size(); ++i) differ += (i % 4 != 3) && back[i] != screen.rgba[i];
    EXPECT_EQ(differ, 0u) << "the file holds the picture that was drawn";
}

TEST_F(FrontendScreen, MouseClickPressesTheButtonUnderIt) {
    Rect lr;
    {
        // The world is in use only while the rectangle is read; the block ends before ClickAt runs
        // its frames.
        auto use = tw.Use();
        lr = login->GetComponent<RectTransform>()->ScreenRect();
    }
    // Window coordinates run downwards; the front end turns them into screen points.
    screen.ClickAt({lr.x + lr.width / 2, lr.y + lr.height / 2});
    // Exactly one: the press and the release together make a single click, and the frame after
    // them must not add another.
    EXPECT_EQ(loginClicks, 1);
    EXPECT_EQ(guestClicks, 0);
}

TEST_F(FrontendScreen, KeysFeedTheSticksAndEscapeIsBack) {
    screen.Key(SDLK_ESCAPE, true);
    auto& in = tw->Service<Input>();
    // Key has already run the frame that takes the event in, so the press is checked before any
    // further frame can replace it with a later state.
    EXPECT_TRUE(in.GetKeyDown("Escape"));
    screen.Key(SDLK_ESCAPE, false);
    EXPECT_TRUE(in.GetKeyUp("Escape"));
}

}  // namespace

namespace {

TEST(FrontendPictures, SpriteWithAFileIsDrawnFromItAndOneWithoutAsItsPlaceholder) {
    vtest::OffscreenView screen;
    ASSERT_TRUE(screen.Opened()) << screen.Error();

    vtest::TempDir dir;
    std::vector<uint8_t> px;
    // Sixteen equal RGBA pixels fill the 4 x 4 picture, so stretching it to 100 x 100 leaves the
    // colour at its centre as it was.
    for (int i = 0; i < 16; ++i) px.insert(px.end(), {20, 220, 240, 255});
    ASSERT_TRUE(WritePng(dir.File("cyan.png"), 4, 4, px));
    // The images receive pointers to these two sprites, so both are declared outside the block
    // below and last through the frames that draw them.
    Sprite withFile{"UI/Cyan", "Cyan", dir.File("cyan.png")};
    Sprite nameOnly{"UI/Missing", "Missing", ""};
    {
        auto use = screen.tw.Use();
        GameObject* canvas = screen.ui.MakeCanvas("Canvas");
        screen.ui.MakeWidget(canvas, "Picture", {100, 100}, {-200, 0})->AddComponent<Image>()->SetSprite(&withFile);
        screen.ui.MakeWidget(canvas, "Placeholder", {100, 100}, {200, 0})->AddComponent<Image>()->SetSprite(&nameOnly);
    }
    screen.Frames(2);
    ASSERT_TRUE(screen.Snap());
    auto at = [&](int x, int y) { return screen.AtWindow(x, y); };
    // The widget's centre lies 200 left of the middle, at column 440. The limits leave some room
    // around 20, 220, 240.
    auto pic = at(640 - 200, 360);
    EXPECT_LT(pic[0], 60);
    EXPECT_GT(pic[1], 180);
    EXPECT_GT(pic[2], 200);
    auto ph = at(640 + 200, 350);
    EXPECT_FALSE(ph[0] == 255 && ph[1] == 255 && ph[2] == 255) << "a placeholder is shaded, not plain white";
    // 24, 26, 32 is the colour the window is cleared to, so finding it here would mean that
    // nothing was drawn.
    EXPECT_FALSE(ph[0] == 24 && ph[1] == 26 && ph[2] == 32) << "but drawn";
}

TEST(FrontendPictures, FillsStayInsideTheirMaskAndSeeThroughOnesBlend) {
    vtest::OffscreenView screen;
    ASSERT_TRUE(screen.Opened()) << screen.Error();
    {
        auto use = screen.tw.Use();
        GameObject* canvas = screen.ui.MakeCanvas("Canvas");
        // A 200 x 200 mask at the centre holding a red child twice its size.
        GameObject* mask = screen.ui.MakeWidget(canvas, "Mask", {200, 200}, {0, 0});
        // The mask covers columns 540..740 and rows 260..460, while its child reaches from 440 to
        // 840 and from 160 to 560.
        mask->AddComponent<RectMask2D>();
        screen.ui.MakeWidget(mask, "Content", {400, 400}, {0, 0})->AddComponent<Image>()->SetColor(Color(1, 0, 0));
        // A half-see-through white square over the clear colour, away from the mask.
        screen.ui.MakeWidget(canvas, "Glass", {100, 100}, {-400, 0})->AddComponent<Image>()->SetColor(Color(1, 1, 1, 0.5f));
    }
    screen.Frames(2);
    ASSERT_TRUE(screen.Snap());
    auto at = [&](int x, int y) { return screen.AtWindow(x, y); };
    const std::array<int, 3> red{255, 0, 0}, clear{24, 26, 32};
    // Two of these points lie five pixels inside opposite corners of the mask and one at its
    // centre, so a clip that cuts too much shows up as well as one that cuts too little.
    for (auto [x, y] : {std::pair{545, 265}, {735, 455}, {640, 360}}) EXPECT_EQ(at(x, y), red) << x << "," << y;
    // Inside the child but outside the mask: not drawn.
    for (auto [x, y] : {std::pair{535, 360}, {745, 360}, {640, 255}, {640, 465}, {460, 180}}) EXPECT_EQ(at(x, y), clear) << x << "," << y;
    auto glass = at(240, 360);
    // At half alpha each channel is the mean of white and the clear colour: red is (255 + 24) / 2
    // = 139, give or take 2 for rounding.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(glass[size_t(k)], (255 + clear[size_t(k)]) / 2, 2) << k;
}

TEST(FrontendPictures, ALongTextWrapsInsideItsRectangle) {
    if (frontend::DefaultFontFile().empty()) GTEST_SKIP() << "no DejaVu font on this machine";
    vtest::OffscreenView screen;
    ASSERT_TRUE(screen.Opened()) << screen.Error();
    {
        auto use = screen.tw.Use();
        GameObject* canvas = screen.ui.MakeCanvas("Canvas");
        // 300 x 300 at the centre: x 490..790, y 210..510 in window rows.
        Text* t = screen.ui.MakeWidget(canvas, "Text", {300, 300}, {0, 0})->AddComponent<Text>();
        t->fontSize = 24;
        t->alignment = TextAnchor::MiddleCenter;
        t->SetText("Before you play, please read our privacy policy. By pressing <color=#FFFF00FF>Agree</color> you accept it.");
    }
    screen.Frames(2);
    ASSERT_TRUE(screen.Snap());
    int outside = 0, yellow = 0;
    std::set<int> rows;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            const uint8_t* p = &screen.rgba[(size_t(y) * size_t(screen.width) + size_t(x)) * 4];
            // Blue is left out so that white and yellow letters both count as ink, while the dark
            // clear colour does not.
            bool ink = p[0] > 120 && p[1] > 120;
            if (!ink) continue;
            // Two pixels of slack on either side of 490..790 allow for the soft edges of letters.
            if (x < 488 || x > 792) ++outside;
            else rows.insert(y);
            yellow += p[2] < 80;
        }
    EXPECT_EQ(outside, 0) << "written past the rectangle's sides";
    // Only rows that hold ink are in the set, so the gaps between lines do not help to pass 72.
    EXPECT_GT(rows.size(), 3u * 24u) << "on four lines or more";
    EXPECT_GT(yellow, 20) << "the mark-up survives the wrap";
}

TEST(FrontendPictures, BrokenPngFilesAreRefusedWithAReason) {
    vtest::TempDir dir;
    std::vector<uint8_t> px(4 * 4 * 4, 128);
    ASSERT_TRUE(WritePng(dir.File("good.png"), 4, 4, px));
    std::ifstream in(dir.File("good.png"), std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    std::vector<uint8_t> out;
    std::string error;
    // The intact file has to read back first; otherwise the refusals below could come from a
    // reader that accepts nothing.
    ASSERT_TRUE(frontend::ReadPng(dir.File("good.png"), w, h, out, error)) << error;
    EXPECT_EQ(w, 4);
    EXPECT_EQ(out, px);

    struct Case { const char* name; std::string bytes; };
    std::string bigSize = good;
    // The width follows the 8-byte signature and the first chunk's 4-byte length and 4-byte type,
    // highest byte first, so 4 becomes 0x7f000004.
    bigSize[16] = char(0x7f);  // width far beyond any sprite
    std::string badData = good;
    // The end chunk takes the last 12 bytes and the data's checksum the 4 before it. The exclusive
    // or with a non-zero value is sure to change the byte, whatever it was.
    badData[good.size() - 20] = char(badData[good.size() - 20] ^ 0x5a);  // inside the image data: its checksum fails
    // The last case is a well-formed file, 9000 pixels wide and one high, so it has to be refused
    // for its size alone.
    for (const Case& c : {Case{"empty", ""}, Case{"text", "hello, not a picture"}, Case{"cut", good.substr(0, good.size() / 2)},
                          Case{"huge", bigSize}, Case{"damaged", badData},
                          Case{"wide", engine::EncodePng(9000, 1, 1, std::string(9000, '\0'))}}) {
        std::ofstream(dir.File(c.name), std::ios::binary) << c.bytes;
        // Cleared each round, so that a reason left by the case before cannot satisfy the check on
        // this one.
        error.clear();
        EXPECT_FALSE(frontend::ReadPng(dir.File(c.name), w, h, out, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

}  // namespace
