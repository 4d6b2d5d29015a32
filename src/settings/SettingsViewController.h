// The settings screen: getting-started help, the image format used when
// pictures are saved, whether interface sounds play, links, support, the
// social pages and the version, on the dark settings table. The format and
// the sounds switch are the settings it stores (in the session store); every
// other row opens a web page, the support mail link or one of the
// introduction screens as a 700 × 890 sheet. The close button and Escape save
// the session store and close the screen.
#pragma once

#include "widgets/controls/settings-table/QuickTableViewController.h"

class OptionRowCompatible;

class SettingsViewController : public QuickTableViewController {
    Q_OBJECT
public:
    explicit SettingsViewController(QWidget* parent = nullptr);

    void onClose() override;
    void onEscape();

    // The row's format value (2 PNG, 1 JPG) stored and saved when the option
    // is now checked.
    void selectImageFormat(const OptionRowCompatible& option, qint64 format);

    // Interface sounds switched on or off, stored at once.
    static void setInterfaceSounds(bool on);

    // "Version " and the application's version ("9.3" when it has none).
    static QString versionText();

    // The deployment settings that hold the rows' web addresses.
    static constexpr const char* tutorialSetting = "tutorial_url";
    static constexpr const char* faqSetting = "faq_url";
    static constexpr const char* moreAppsSetting = "more_apps_url";
    static constexpr const char* newsletterSetting = "newsletter_url";
    static constexpr const char* privacySetting = "privacy_url";
    static constexpr const char* termsSetting = "terms_url";
    static constexpr const char* instagramSetting = "instagram_url";
    static constexpr const char* twitterSetting = "twitter_url";
    static constexpr const char* facebookSetting = "facebook_url";

    static constexpr const char* versionFallback = "9.3";
    // The size of the sheets the rows open.
    static constexpr QSize sheetSize{700, 890};

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildSections();
    void onWhatsNew();
    void onWelcomeVideo();
    void presentSheet(QWidget* screen);
};
