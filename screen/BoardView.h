#pragma once
// The board of the game screen alone, apart from the game around it: the picture of the 64
// squares and, laid over it, the square views in layers of 64 (pieces, highlights of the pieces
// that may move, destination markers; the selection frame between them), with one more view on
// top that carries a piece while it moves, and the letters and digits that name the files and
// ranks on the wooden border it stands in. It shows what the game screen tells it (the pieces of a
// board, a selection, the views of a step) and keeps no game state; the square views report their
// taps to the delegate given to build. Created once by the game screen; main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screen/TapImageView.h"

class Checker;
class CheckerMove;
class CheckersBoardData;
struct ScreenLayout;

class BoardView : public platform::ImageView {
public:
    using MoveList = std::vector<std::shared_ptr<CheckerMove>>;

    // How the pieces are drawn. Colour number 2 draws side 0 black and side 1 white. In a game of
    // two players at one device the pieces of the side `board` sets out at the top (moving down)
    // are drawn turned, towards the player across the table; without a board nothing is turned.
    struct Look {
        int colorNo = 1;
        bool twoPlayers = false;
        std::shared_ptr<CheckersBoardData> board;
    };

    // The views of one step: the square the piece leaves, the one it lands on (for castling the
    // king's, beside the rook) and the one of the piece it takes (none for castling).
    struct StepViews {
        std::shared_ptr<TapImageView> from, to, beat;
    };

    // How long a piece takes for one step, and a castling rook for its flight.
    static constexpr double kMoveDuration = 0.4;

    BoardView();

    // Makes the square views, once, while the screen loads. Pieces and markers report taps to
    // `taps` (pieces at once, markers on the next run-loop pass).
    void build(TapImageViewDelegate* taps);
    // Takes the board's box from the screen's layout, the one input of its size: the frame, the
    // side of the border it stands in (for the labels) and the picture's pixels. The picture is
    // drawn at the first layout and again only when a layout asks for another size.
    void place(const ScreenLayout& layout);
    // Side of the board picture in pixels (0 before the first layout).
    int pictureSize() const { return pictureSize_; }
    // Frames of the square views from this view's frame.
    void layoutSquares();
    // The board's cells become the piece views' and the markers' cells. A board keeps its cells
    // from its set-up on (only what stands on them changes), so this reads no square.
    void bind(const std::shared_ptr<CheckersBoardData>& board);
    // Redraws every square from `look.board` and hides the selection frame, markers and highlights.
    // It reads the pieces of a game's board: the caller holds the judge's lock (withBoard).
    void present(const Look& look);

    // The 32 labels on `border` (the view this board stands in): A to H above (0 to 7) and below
    // (8 to 15), 8 to 1 on the left (16 to 23) and on the right (24 to 31).
    void buildBorderLabels(platform::View& border);
    // Places the labels: their order along each side reversed for colour number 2, and those above
    // and on the right turned towards the player across the table in a game of two players.
    void layoutBorderLabels(int colorNo, bool twoPlayers);

    // The picture of a piece, or of the piece a move carries (`after`: once the move has crowned
    // it); none for a piece that is no chess figure. They read the piece's kind: for a game's
    // piece, under the judge's lock.
    static std::shared_ptr<platform::Image> pieceImage(const std::shared_ptr<Checker>& checker, const Look& look);
    static std::shared_ptr<platform::Image> moveImage(const std::shared_ptr<CheckerMove>& move, bool after,
                                                      const Look& look);

    // With a piece view: frames it and marks the targets its moves in `moves` have. Without one:
    // clears the selection and, when `showSources` (the local side may move), frames the only
    // piece that may move or highlights all that may, with the targets too when every move takes
    // a piece on a square of its own.
    void presentSelection(TapImageView* view, const std::optional<MoveList>& moves, bool showSources);
    // Hides the markers, the selection frame and the highlights.
    void cleanSelection();

    // The views `move` concerns. For castling the rook flies at once between its corner and the
    // square the king passes (back to the corner when `undo`). It tells castling by the kind of the
    // piece the move carries: for a game's move, under the judge's lock.
    StepViews stepViews(const std::shared_ptr<CheckerMove>& move, bool undo);
    // The moving view takes the picture and the place of `piece`, which is hidden.
    void liftPiece(TapImageView& piece);

    bool highlightCells() const { return highlightCells_; }
    bool highlightMultipleMoves() const { return highlightMultipleMoves_; }
    const std::vector<std::shared_ptr<TapImageView>>& checkersW() const { return checkersW_; }
    const std::vector<std::shared_ptr<TapImageView>>& possibleMoves() const { return possibleMoves_; }
    const std::vector<std::shared_ptr<platform::ImageView>>& highlightedCells() const { return highlightedCells_; }
    const std::shared_ptr<TapImageView>& selectionView() const { return selectionView_; }
    const std::shared_ptr<platform::ImageView>& movingCheckerView() const { return movingCheckerView_; }
    const std::vector<std::shared_ptr<platform::Label>>& borderLabels() const { return borderLabels_; }

private:
    // The one place a piece's skin key and turn are decided. `colourWords` name the light and the
    // dark side ("w"/"b" for figures, "White"/"Black" for draughts pieces).
    static std::shared_ptr<platform::Image> sideImage(int side, const char* const (&colourWords)[2],
                                                      const std::string& piece, const Look& look);

    // Highlights of the movable pieces are shown; with several targets, those too when unambiguous.
    bool highlightCells_ = true;
    bool highlightMultipleMoves_ = true;
    // From the last layout: the picture's pixels and the side of the border around the board.
    int pictureSize_ = 0;
    double borderSide_ = 0;
    std::vector<std::shared_ptr<TapImageView>> checkersW_;
    std::vector<std::shared_ptr<platform::ImageView>> highlightedCells_;
    std::shared_ptr<TapImageView> selectionView_;
    std::vector<std::shared_ptr<TapImageView>> possibleMoves_;
    std::shared_ptr<platform::ImageView> movingCheckerView_;
    std::vector<std::shared_ptr<platform::Label>> borderLabels_;
};
