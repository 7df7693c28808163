/*
 * Draws and arranges the game board: its picture, sets of 64 views for pieces, highlights and
 * destination markers, a selection frame, a view that carries a moving piece, and 32 border
 * letters. build makes the views once, place and layoutSquares size them, bind gives each piece
 * and marker view its board cell, and present redraws the pieces from a Look. presentSelection and
 * cleanSelection show and hide the selection, while stepViews and liftPiece prepare a move's
 * animation. Square views are indexed as file plus eight times rank, so view i stands on square (i
 * % 8, i / 8). Piece pictures come from the skin through one locked cache that every board shares.
 */
#include "screen/BoardView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <numbers>

#include "core/CheckerMove.h"
#include "core/CheckersBoardCell.h"
#include "core/CheckersBoardData.h"
#include "core/ChessFigure.h"
#include "core/ChessFigureMove.h"
#include "core/MoveRecord.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "screen/DrawingContext.h"
#include "screen/ScreenLayout.h"
#include "services/Design.h"
#include "services/Settings.h"

using namespace platform;

namespace {

bool tablet() { return Screen::isPad(); }
double shortSide() { return Settings::screenSize().width; }

// Square to view index, the layout all the 64-view vectors share: file 3, rank 2 gives 19.
int indexOf(BoardPosition p) { return p.HorPos + 8 * p.VerPos; }

// NoPosition when there is no view or the view has no cell, so callers can test with IsOnBoard.
BoardPosition positionOf(const TapImageView* v) {
    return v && v->associatedData() ? v->associatedData()->Position() : NoPosition;
}

std::string squareName(int x, int y) { return SquareName(MakeBoardPosition(x, y)); }

// An unknown figure type gives an empty name, which makes a skin key of the colour word alone.
const char* pieceName(int figureType) {
    switch (figureType) {
        case FigureKing: return "King";
        case FigureQueen: return "Queen";
        case FigurePawn: return "Pawn";
        case FigureRook: return "Rook";
        case FigureBishop: return "Bishop";
        case FigureKnight: return "Knight";
        default: return "";
    }
}

// Index 0 is the light side and index 1 the dark side, as sideImage picks them.
const char* const kFigureColours[2] = {"w", "b"};
const char* const kCheckerColours[2] = {"White", "Black"};

// Skin images, upright and turned, kept by the file name the skin gives, so a redraw does not read
// the files again and a changed skin finds its own pictures.
std::shared_ptr<Image> skinImage(const std::string& key, bool turned) {
    // The mutex guards the cache, which lives as long as the process and may be reached from more
    // than one thread.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Image>> cache;
    // The key is the skin's file name when the design has one, so two skins that share a key but
    // use different files get separate entries.
    std::string name = Design::designObject(key).value_or(key) + (turned ? "|turned" : "");
    std::lock_guard lock(mutex);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::shared_ptr<Image> image;
    if (turned) {
        auto upright = Design::designImage(key);
        image = upright ? turnedImage(*upright) : nullptr;
    } else {
        image = Design::designImage(key);
    }
    // A missing picture is stored as null as well, so it is not looked up again on the next
    // redraw.
    cache[name] = image;
    return image;
}

}  // namespace

BoardView::BoardView() : ImageView(Rect{}) {
    setUserInteractionEnabled(true);
    setTestId("board");
}

// ---- Building, layout and binding -------------------------------------------------------------

void BoardView::build(TapImageViewDelegate* taps) {
    // Views are added to this view in stacking order: pieces, highlights, selection frame,
    // markers, and last the moving view, so a lifted piece passes over everything.
    checkersW_.clear();
    checkersW_.reserve(64);
    for (int i = 0; i < 64; ++i) {
        auto v = std::make_shared<TapImageView>(Rect{});
        v->setContentMode(ContentMode::AspectFit);
        v->setDelegate(taps);
        v->setHidden(true);
        v->setTestId("piece." + squareName(i % 8, i / 8));
        addSubview(v);
        checkersW_.push_back(v);
    }
    highlightedCells_.clear();
    if (highlightCells_) {
        highlightedCells_.reserve(64);
        for (int i = 0; i < 64; ++i) {
            // A square is light when file plus rank is even (a1 = (0,0) is light here), and it
            // gets the W variant of each picture.
            bool light = (i % 8 + i / 8) % 2 == 0;
            auto v = std::make_shared<ImageView>(Image::named(light ? "SelectionW.png" : "SelectionB.png"));
            v->setHidden(true);
            v->setTestId("highlight." + squareName(i % 8, i / 8));
            addSubview(v);
            highlightedCells_.push_back(v);
        }
    }
    selectionView_ = std::make_shared<TapImageView>(Image::named("SelectionW.png"));
    selectionView_->setHidden(true);
    selectionView_->setTestId("selection");
    addSubview(selectionView_);

    possibleMoves_.clear();
    possibleMoves_.reserve(64);
    for (int i = 0; i < 64; ++i) {
        bool light = (i % 8 + i / 8) % 2 == 0;
        auto v = std::make_shared<TapImageView>(Image::named(light ? "PossibleMoveW.png" : "PossibleMoveB.png"));
        v->setDelegate(taps);
        // Markers report a different tap event from pieces, so the delegate can tell a chosen
        // target from a chosen piece.
        v->setTapEventSelector(TapImageView::TapEvent::PossibleMoveTapped);
        v->setHidden(true);
        v->setTestId("move." + squareName(i % 8, i / 8));
        addSubview(v);
        possibleMoves_.push_back(v);
    }
    // Pieces lie above the highlights, the selection frame and the markers.
    for (auto& v : checkersW_) bringSubviewToFront(v.get());

    movingCheckerView_ = std::make_shared<ImageView>(Rect{});
    movingCheckerView_->setContentMode(ContentMode::AspectFit);
    movingCheckerView_->setHidden(true);
    movingCheckerView_->setTestId("moving");
    addSubview(movingCheckerView_);
}

void BoardView::place(const ScreenLayout& layout) {
    setFrame(layout.board);
    borderSide_ = layout.boardBorder.width();
    // The frame and border side are updated on every layout, but the costly redraw of the picture
    // happens only when its pixel size changes.
    if (layout.boardPicture == pictureSize_) return;
    pictureSize_ = layout.boardPicture;
    const double S = pictureSize_;
    setImage(DrawingContext::drawBoard({S, S}, 8, Image::named("cellWhite.jpg"), Image::named("cellBlack.jpg")));
}

void BoardView::layoutSquares() {
    // The width is floored before it is divided, so all eight squares share one whole-pixel side:
    // a width of 320.5 gives squares of 40.
    const double c = std::floor(frame().width()) / 8;
    // A board picture of one-pixel grid lines keeps the markers inside them.
    const bool inset = !tablet() && Screen::scale() < 2;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            int i = x + 8 * y;
            Rect cell{c * x, c * y, c, c};
            // Inset markers start one pixel in and are one pixel smaller: with c = 40 and file 1,
            // {41, 1, 39, 39}.
            Rect marker = inset ? Rect{c * x + 1, c * y + 1, c - 1, c - 1} : cell;
            checkersW_[i]->setFrame(cell);
            possibleMoves_[i]->setFrame(marker);
            if (highlightCells_ && i < static_cast<int>(highlightedCells_.size())) highlightedCells_[i]->setFrame(marker);
        }
    // The frame follows its cell's position, which presentSelection stores, so a shown selection
    // stays on its square after a resize.
    if (selectionView_ && !selectionView_->isHidden())
        if (auto cell = selectionView_->associatedData()) {
            BoardPosition p = cell->Position();
            selectionView_->setFrame({c * p.HorPos, c * p.VerPos, c, c});
        }
}

void BoardView::bind(const std::shared_ptr<CheckersBoardData>& board) {
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Without a board every view loses its cell, and positionOf then reports NoPosition
            // for taps.
            auto cell = board ? board->GetCellAtX(x, y) : nullptr;
            checkersW_[x + 8 * y]->setAssociatedData(cell);
            possibleMoves_[x + 8 * y]->setAssociatedData(cell);
        }
}

void BoardView::present(const Look& look) {
    if (!selectionView_) return;
    selectionView_->setHidden(true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            int i = x + 8 * y;
            auto cell = look.board ? look.board->GetCellAtX(x, y) : nullptr;
            auto checker = cell ? cell->Checker() : nullptr;
            auto& pieceView = checkersW_[i];
            if (checker) {
                pieceView->setImage(pieceImage(checker, look));
                pieceView->setHidden(false);
            } else {
                pieceView->setHidden(true);
            }
            // Markers are hidden here and not by the selection call, so a redraw never leaves
            // targets of a stale selection behind.
            possibleMoves_[i]->setHidden(true);
        }
    if (highlightCells_)
        for (auto& h : highlightedCells_) h->setHidden(true);
}

// ---- Border labels ----------------------------------------------------------------------------

void BoardView::buildBorderLabels(View& border) {
    // Labels from an earlier call are removed first, so building again does not stack a second set
    // on the border.
    for (auto& l : borderLabels_) l->removeFromSuperview();
    borderLabels_.clear();
    borderLabels_.reserve(32);
    // On a phone the size scales from 10 at a short side of 320: 375 gives round(11.72) = 12.
    double size = tablet() ? 18 : std::round(shortSide() * 10 / 320);
    auto font = Font::named("Arial-BoldMT", size);
    for (int i = 0; i < 32; ++i) {
        auto l = std::make_shared<Label>(Rect{});
        l->setTextAlignment(TextAlignment::Center);
        l->setBackgroundColor(Color::clear());
        l->setFont(font);
        l->setTextColor(Color::black(0.8));
        // Labels 16 to 31 count down from '8': label 16 reads 8 and label 23 reads 1.
        char c = i < 16 ? static_cast<char>('A' + i % 8) : static_cast<char>('8' - i % 8);
        l->setText(std::string(1, c));
        l->setTestId("border." + std::to_string(i));
        border.addSubview(l);
        borderLabels_.push_back(l);
    }
}

void BoardView::layoutBorderLabels(int colorNo, bool twoPlayers) {
    // The letters stand in the margins beside the board, each centred on its row or column.
    const double w = borderSide_;
    const double c = frame().width();
    // m is the width of one margin and also the side of each label's square box.
    const double m = (w - c) / 2;
    AffineTransform turn = twoPlayers ? AffineTransform::rotation(std::numbers::pi) : AffineTransform::identity();
    for (int i = 0; i < static_cast<int>(borderLabels_.size()); ++i) {
        // For colour 2 the order inside each group of eight is reversed (3 becomes 4) while the
        // group stays the same.
        int f = colorNo == 2 ? i - i % 8 + (7 - i % 8) : i;
        // The label is centred on column or row f % 8: with w = 340 and c = 320, m = 10 and a
        // square is 40, so f % 8 = 0 gives h = 25, a box from 25 to 35 centred on 30.
        double h = (w - c) / 2 + (c / 8 - m) / 2 + (c / 8) * (f % 8);
        // Odd groups (below, right) go to the far margin and even groups (above, left) to the near
        // one.
        double l = (f / 8) % 2 == 1 ? w - m : 0;
        auto& label = borderLabels_[i];
        // Only labels above (0 to 7) and on the right (24 to 31) are turned; the others always
        // read upright for the local player.
        label->setTransform(f >= 8 && f <= 23 ? AffineTransform::identity() : turn);
        if (f < 16)
            label->setFrame({h, l, m, m});
        else
            label->setFrame({l, h, m, m});
    }
}

// ---- Piece pictures ---------------------------------------------------------------------------

std::shared_ptr<Image> BoardView::sideImage(int side, const char* const (&colourWords)[2], const std::string& piece,
                                            const Look& look) {
    // Side 0 is light under colour 1 and dark under colour 2, so the test is an equality of the
    // two conditions.
    const bool light = (side == 0) == (look.colorNo == 1);
    const bool turned = look.twoPlayers && look.board && look.board->GetCheckerOrientation(side) == 1;
    // Key examples: "w" + "Queen" gives "wQueen"; "Black" + "CheckerQueen" gives
    // "BlackCheckerQueen".
    return skinImage(colourWords[light ? 0 : 1] + piece, turned);
}

std::shared_ptr<Image> BoardView::pieceImage(const std::shared_ptr<Checker>& checker, const Look& look) {
    auto figure = std::dynamic_pointer_cast<ChessFigure>(checker);
    if (!figure) return nullptr;
    return sideImage(figure->CheckerType(), kFigureColours, pieceName(figure->FigureType()), look);
}

std::shared_ptr<Image> BoardView::moveImage(const std::shared_ptr<CheckerMove>& move, bool after, const Look& look) {
    if (!move) return nullptr;
    // A chess move shows the piece in its current state, so `after` has no effect here.
    if (auto chess = std::dynamic_pointer_cast<ChessFigureMove>(move); chess && chess->checker())
        return pieceImage(chess->checker(), look);
    return sideImage(move->CheckerType(), kCheckerColours, after && move->WasUpgraded() ? "CheckerQueen" : "Checker",
                     look);
}

// ---- Selection --------------------------------------------------------------------------------

void BoardView::presentSelection(TapImageView* v, const std::optional<MoveList>& moves, bool showSources) {
    if (!selectionView_) return;
    for (auto& m : possibleMoves_) m->setHidden(true);
    if (highlightCells_)
        for (auto& h : highlightedCells_) h->setHidden(true);

    if (v) {
        BoardPosition p = positionOf(v);
        if (moves)
            for (const auto& step : *moves)
                if (step->FromPos() == p && IsOnBoard(step->ToPos())) possibleMoves_[indexOf(step->ToPos())]->setHidden(false);
        if (v->associatedData() && IsOnBoard(p)) {
            bool light = (p.HorPos + p.VerPos) % 2 == 0;
            selectionView_->setImage(Image::named(light ? "SelectionW.png" : "SelectionB.png"));
            // With highlighting on, the frame takes the highlight's frame, which is inset like the
            // markers on low-resolution phones.
            selectionView_->setFrame(highlightCells_ ? highlightedCells_[indexOf(p)]->frame() : v->frame());
        } else {
            selectionView_->setFrame(v->frame());
        }
        selectionView_->setHidden(false);
        // The stored cell lets layoutSquares place the frame again later.
        selectionView_->setAssociatedData(v->associatedData());
        return;
    }

    selectionView_->setHidden(true);
    selectionView_->setAssociatedData(nullptr);
    // Nothing further is shown unless highlighting is on, the local side may move and there is at
    // least one move.
    if (!highlightCells_ || !showSources || !moves || moves->empty()) return;
    BoardPosition first = moves->front()->FromPos();
    bool oneSource = std::all_of(moves->begin(), moves->end(), [&](const auto& m) { return m->FromPos() == first; });
    if (oneSource && IsOnBoard(first)) {
        // With one source this recurses with that piece's view, and the recursion stops because
        // the view is not null.
        presentSelection(checkersW_[indexOf(first)].get(), moves, showSources);
        return;
    }
    for (const auto& step : *moves)
        if (IsOnBoard(step->FromPos())) highlightedCells_[indexOf(step->FromPos())]->setHidden(false);
    if (!highlightMultipleMoves_) return;
    bool allCapture = true, distinct = true;
    for (size_t i = 0; i < moves->size(); ++i) {
        if (!(*moves)[i]->BeatChecker()) allCapture = false;
        for (size_t j = 0; j < i; ++j)
            if ((*moves)[j]->ToPos() == (*moves)[i]->ToPos()) distinct = false;
    }
    // Targets appear only when no two moves share one; two captures landing on e5 would leave a
    // tap on e5 ambiguous, so no markers are shown.
    if (allCapture && distinct)
        for (const auto& step : *moves)
            if (IsOnBoard(step->ToPos())) possibleMoves_[indexOf(step->ToPos())]->setHidden(false);
}

void BoardView::cleanSelection() {
    for (auto& m : possibleMoves_) m->setHidden(true);
    if (selectionView_) selectionView_->setHidden(true);
    if (highlightCells_)
        for (auto& h : highlightedCells_) h->setHidden(true);
}

// ---- Steps ------------------------------------------------------------------------------------

BoardView::StepViews BoardView::stepViews(const std::shared_ptr<CheckerMove>& m, bool undo) {
    // from and to must be on the board because they index the views without a check.
    const BoardPosition from = m->FromPos(), to = m->ToPos();
    StepViews views{checkersW_[indexOf(from)], checkersW_[indexOf(to)], nullptr};
    if (m->BeatChecker() && IsOnBoard(m->BeatPos())) views.beat = checkersW_[indexOf(m->BeatPos())];

    // A king step of two files is castling: the rook flies between its corner and the square the
    // king passed, and the king's view is the one beside it.
    auto chess = std::dynamic_pointer_cast<ChessFigureMove>(m);
    // A king moving at least two files is treated as castling; any other move keeps the plain
    // views.
    if (!chess || !chess->checker() || chess->checker()->FigureType() != FigureKing ||
        std::abs(to.HorPos - from.HorPos) < 2)
        return views;
    // e1 to g1: d = 1, the rook's corner is file 7, the passed square is file 5, and the king's
    // view becomes file 6.
    int d = to.HorPos > from.HorPos ? 1 : -1, row = to.VerPos;
    auto corner = checkersW_[(d > 0 ? 7 : 0) + 8 * row];
    auto passed = checkersW_[from.HorPos + d + 8 * row];
    auto source = undo ? passed : corner;
    auto target = undo ? corner : passed;
    target->setImage(source->image());
    Rect home = target->frame();
    // The target starts at the source's frame and animates back to its own square, so the rook
    // appears to fly while its view stays bound to its cell.
    target->setFrame(source->frame());
    target->setHidden(false);
    source->setHidden(true);
    Animation::animate(kMoveDuration, 0, AnimationOptionAllowUserInteraction, [target, home] { target->setFrame(home); });
    views.to = checkersW_[from.HorPos + 2 * d + 8 * row];
    // Castling takes nothing, so a beaten view is never reported for it.
    views.beat.reset();
    return views;
}

void BoardView::liftPiece(TapImageView& piece) {
    // The moving view was added last in build, so the lifted piece passes over every square view.
    movingCheckerView_->setImage(piece.image());
    movingCheckerView_->setFrame(piece.frame());
    movingCheckerView_->setHidden(false);
    piece.setHidden(true);
}
