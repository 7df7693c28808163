#pragma once
// The panel beside the board with the move list and the two clocks; this base is game-neutral and
// does nothing of its own (ChessScoreGadget is the one the screen uses).
#include <memory>

#include "platform/ui/View.h"

class CheckersGameJudge;

class ScoreGadget : public platform::View {
public:
    explicit ScoreGadget(const platform::Rect& frame) : View(frame) {}

    virtual void layoutSubviewsInternal() {}
    virtual void showScore() {}
    virtual void showTime() {}
    virtual platform::Size getSize() const { return {0, 0}; }
    virtual void setImagesSwapped(bool swapped) { setSwapped(swapped); }
    virtual void startAnimatingPlayer() {}
    virtual void stopAnimatingPlayer() {}

    const std::shared_ptr<CheckersGameJudge>& judge() const { return judge_; }
    void setJudge(std::shared_ptr<CheckersGameJudge> judge) { judge_ = std::move(judge); }
    int sizeNo() const { return sizeNo_; }
    void setSizeNo(int n) { sizeNo_ = n; }
    virtual bool swapped() const { return swapped_; }
    virtual void setSwapped(bool s) { swapped_ = s; }
    bool twoPlayers() const { return twoPlayers_; }
    void setTwoPlayers(bool on) { twoPlayers_ = on; }
    const platform::AffineTransform& contentTransform() const { return contentTransform_; }
    void setContentTransform(const platform::AffineTransform& t) { contentTransform_ = t; }

    std::string className() const override { return "ScoreGadget"; }

private:
    bool swapped_ = false;
    bool twoPlayers_ = false;
    std::shared_ptr<CheckersGameJudge> judge_;
    int sizeNo_ = 0;
    platform::AffineTransform contentTransform_;
};
