#pragma once
// The chess score gadget: the last six moves in coordinate notation and the two players' clocks
// (minutes and seconds, refreshed every second), with a picture of each player's colour. In the
// turned layout the screen turns the gadget by a quarter turn and the gadget turns its contents
// back (contentTransform).
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screen/ScoreGadget.h"

class CheckerMove;

class ChessScoreGadget : public ScoreGadget {
public:
    // Builds the labels and pictures and starts the one-second refresh.
    static std::shared_ptr<ChessScoreGadget> create(const platform::Rect& frame);
    explicit ChessScoreGadget(const platform::Rect& frame);

    platform::Size getSize() const override;
    void layoutSubviewsInternal() override;
    void showScore() override;
    void showTime() override;
    void showTime(double time1, double time2);
    void setImagesSwapped(bool swapped) override;
    void onTimer();
    // Reads the kind of the piece the move carries: for a game's move, under its judge's lock.
    std::string moveToSAN(const std::shared_ptr<CheckerMove>& move) const;

    bool swapped() const override { return chessSwapped_; }
    void setSwapped(bool s) override { chessSwapped_ = s; }
    const std::shared_ptr<platform::ImageView>& centerImage() const { return centerImage_; }
    const std::vector<std::shared_ptr<platform::Label>>& scoreLabels() const { return scoreLabels_; }
    const std::vector<std::shared_ptr<platform::Label>>& timeLabels() const { return timeLabels_; }
    const std::shared_ptr<platform::ImageView>& imageView1() const { return imageView1_; }
    const std::shared_ptr<platform::ImageView>& imageView2() const { return imageView2_; }

    // Size of a size number on the current device.
    static platform::Size sizeForNumber(int n);
    std::string className() const override { return "ChessScoreGadget"; }

private:
    bool portrait() const { return contentTransform().isIdentity(); }
    // Keeps the move labels off the player pictures and the clock (after the layout set the frames).
    void keepMovesClearOfPictures();

    bool chessSwapped_ = false;
    std::shared_ptr<platform::ImageView> centerImage_;
    std::vector<std::shared_ptr<platform::Label>> scoreLabels_;
    std::vector<std::shared_ptr<platform::Label>> timeLabels_;
    std::shared_ptr<platform::ImageView> imageView1_;
    std::shared_ptr<platform::ImageView> imageView2_;
};
