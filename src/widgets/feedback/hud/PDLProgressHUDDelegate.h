// Told by a progress HUD when its hiding has finished.
#pragma once

class PDLProgressHUD;

class PDLProgressHUDDelegate {
public:
    virtual ~PDLProgressHUDDelegate() = default;
    virtual void hudDidHide(PDLProgressHUD* hud) = 0;
};
