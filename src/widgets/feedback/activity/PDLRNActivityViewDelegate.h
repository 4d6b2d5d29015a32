// Told when an activity HUD has finished hiding.
#pragma once

class PDLRNActivityView;

class PDLRNActivityViewDelegate {
public:
    virtual ~PDLRNActivityViewDelegate() = default;
    virtual void hudWasHidden(PDLRNActivityView* hud) { (void)hud; }
};
