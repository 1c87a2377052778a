/*
 * Paints the main window pictures and the preset panel pictures, each through paintImage into the
 * writer under a fixed file name. The still console art is all in paintBackground, which reuses
 * paintHeader, drawKnobScale and the mainKnobs table, so knob scales and captions land where the
 * table puts the knobs. The moving parts are separate images: a 91-frame knob strip, per-knob
 * overlays, two-state keys, buttons and list markers. Coordinates are pixels of the image being
 * painted. Each painter runs at once inside its paint call, so lambdas may capture loop variables
 * by reference.
 */
#include "WindowArt.h"

namespace Skin
{
namespace
{
    // One row per main knob: the overlay part of its file name, an engraved caption or nullptr for
    // none, the top-left corner of its 44 by 44 cell in the background, and its accent colour.
    struct MainKnob
    {
        const char* overlay;
        const char* caption;
        juce::Point<int> position;
        juce::Colour accent;
    };

    // paintBackground centres a scale at position + (22, 22) for each row, and paintWindowImages
    // writes one mainknob_overlay_<overlay>.png per row, so a new row adds both.
    const MainKnob mainKnobs[] = {
        { "mix",    "MIX",    { 667, 7 },   Colours::yellow },
        { "input",  "INPUT",  { 668, 89 },  Colours::yellow },
        { "output", "OUTPUT", { 668, 174 }, Colours::yellow },
        { "filter", nullptr,  { 668, 335 }, Colours::teal },
        { "feed",   "FEED",   { 668, 420 }, Colours::coral },
        { "time",   "TIME",   { 667, 506 }, Colours::coral },
        { "ruin",   "RUIN",   { 667, 587 }, Colours::coral },
    };

    // Draws one 44 by 44 strip frame; proportion 0 to 1 maps linearly onto the 270 degree sweep
    // from knobStartAngle to knobEndAngle, so 0.5 gives angle 0, pointing straight up. Points use
    // x = sin and y = -cos because angles start upward and run clockwise in a y-down image.
    void paintKnobFrame (juce::Graphics& g, float proportion)
    {
        const auto c = juce::Point<float> (22.0f, 22.0f);
        const auto angle = knobStartAngle + proportion * (knobEndAngle - knobStartAngle);

        // Value arc on the outer ring.
        juce::Path ring;
        ring.addCentredArc (c.x, c.y, 20.0f, 20.0f, 0.0f, knobStartAngle, knobEndAngle, true);
        g.setColour (juce::Colour (0xff0a0a0d));
        g.strokePath (ring, juce::PathStrokeType (3.0f));

        // At proportion 0 the value arc would have no length, so only the dark track shows. The
        // arc is a faint 4 px stroke under a solid 2 px one, giving it a glow.
        if (proportion > 0.0f)
        {
            juce::Path value;
            value.addCentredArc (c.x, c.y, 20.0f, 20.0f, 0.0f, knobStartAngle, angle, true);
            g.setColour (Colours::teal.withAlpha (0.35f));
            g.strokePath (value, juce::PathStrokeType (4.0f));
            g.setColour (Colours::teal);
            g.strokePath (value, juce::PathStrokeType (2.0f));
        }

        // Knurled body; the ridges turn with the knob, the light does not.
        const auto body = juce::Rectangle<float> (34.0f, 34.0f).withCentre (c);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillEllipse (body.translated (0.0f, 1.5f));
        g.setGradientFill ({ juce::Colour (0xff5a5866), body.getX(), body.getY(), juce::Colour (0xff16151b), body.getRight(), body.getBottom(), false });
        g.fillEllipse (body);

        // 36 ridges every 10 degrees, offset by the knob angle so they turn from frame to frame,
        // while the body gradient stays fixed.
        for (int i = 0; i < 36; ++i)
        {
            const auto a = angle + (float) i * juce::MathConstants<float>::twoPi / 36.0f;
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            g.drawLine (c.x + std::sin (a) * 14.5f, c.y - std::cos (a) * 14.5f, c.x + std::sin (a) * 17.0f, c.y - std::cos (a) * 17.0f, 1.0f);
        }

        const auto cap = body.reduced (4.0f);
        g.setGradientFill ({ juce::Colour (0xff4a4855), cap.getX(), cap.getY(), juce::Colour (0xff1e1d24), cap.getX(), cap.getBottom(), false });
        g.fillEllipse (cap);
        g.setColour (Colours::ink);
        g.drawEllipse (body, 1.0f);

        // Pointer.
        const auto tip = juce::Point<float> (c.x + std::sin (angle) * 15.5f, c.y - std::cos (angle) * 15.5f);
        const auto base = juce::Point<float> (c.x + std::sin (angle) * 8.5f, c.y - std::cos (angle) * 8.5f);
        // The pointer runs from radius 8.5 to 15.5 as a dark 3.4 px line under a bright 2 px one,
        // so it keeps an outline on any shade of the body.
        g.setColour (Colours::ink);
        g.drawLine ({ base, tip }, 3.4f);
        g.setColour (Colours::textBright);
        g.drawLine ({ base, tip }, 2.0f);
    }

    // A still image per knob: a small cap with the knob's accent ring and centre dot and a gloss
    // arc; unlike the strip frames it has no angle.
    void paintKnobOverlay (juce::Graphics& g, const MainKnob& knob)
    {
        const auto c = juce::Point<float> (22.0f, 22.0f);
        const auto cap = juce::Rectangle<float> (14.0f, 14.0f).withCentre (c);
        g.setGradientFill ({ juce::Colour (0xff3e3c48), cap.getX(), cap.getY(), juce::Colour (0xff111015), cap.getX(), cap.getBottom(), false });
        g.fillEllipse (cap);
        g.setColour (knob.accent);
        g.drawEllipse (cap.reduced (0.8f), 1.4f);
        g.setColour (knob.accent.withAlpha (0.9f));
        g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (c));

        // Specular highlight across the whole knob.
        juce::Path gloss;
        // The gloss arc runs from about 69 degrees left of the top to about 34 degrees right of
        // it, at radius 15.
        gloss.addCentredArc (c.x, c.y, 15.0f, 15.0f, 0.0f, -1.2f, 0.6f, true);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.strokePath (gloss, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // A dark 50 px disc behind the knob and 11 ticks spread evenly over the sweep; ticks 0, 5 and
    // 10 reach radius 29 and are brighter, the others stop at 27.5.
    void drawKnobScale (juce::Graphics& g, juce::Point<float> c)
    {
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillEllipse (juce::Rectangle<float> (50.0f, 50.0f).withCentre (c));

        for (int i = 0; i <= 10; ++i)
        {
            const auto a = knobStartAngle + (knobEndAngle - knobStartAngle) * (float) i / 10.0f;
            const auto r1 = i % 5 == 0 ? 29.0f : 27.5f;
            g.setColour (juce::Colours::white.withAlpha (i % 5 == 0 ? 0.45f : 0.22f));
            g.drawLine (c.x + std::sin (a) * 25.5f, c.y - std::cos (a) * 25.5f, c.x + std::sin (a) * r1, c.y - std::cos (a) * r1, 1.0f);
        }
    }

    // Five bands of height r.getHeight() / 5, each a parallelogram with its right edge flush and
    // its left edge moved one band height per row, giving a 45 degree slant. Example: r height 13
    // gives bands 2.6 high, and the top band starts 13 px in from r's left. A 0.6 px gap stays
    // under each band.
    void drawRetroStripes (juce::Graphics& g, juce::Rectangle<float> r)
    {
        const juce::Colour stripes[] = { Colours::yellow, Colours::amber, Colours::coral, juce::Colour (0xffff5fa2), Colours::teal };
        const auto h = r.getHeight() / 5.0f;

        for (int i = 0; i < 5; ++i)
        {
            juce::Path p;
            const auto y = r.getY() + h * (float) i;
            p.addQuadrilateral (r.getX() + h * (float) (5 - i), y, r.getRight(), y, r.getRight(), y + h - 0.6f, r.getX() + h * (float) (4 - i), y + h - 0.6f);
            g.setColour (stripes[i].withAlpha (0.9f));
            g.fillPath (p);
        }
    }

    // Shared by the window background and the preset background so both show the same 277 by 30
    // header; the one-pixel ink line at y 29 closes it off.
    void paintHeader (juce::Graphics& g)
    {
        const auto header = juce::Rectangle<float> (0.0f, 0.0f, 277.0f, 30.0f);
        g.setGradientFill ({ juce::Colour (0xff2b2a33), 0.0f, 0.0f, juce::Colour (0xff18171d), 0.0f, 30.0f, false });
        g.fillRect (header);
        drawEngraved (g, "WOBBLECRANK", { 10.0f, 3.0f, 150.0f, 17.0f }, 16.0f, Colours::yellow, juce::Justification::centredLeft);
        drawText (g, "ZMC-3 CARTRIDGE PROCESSOR", { 11.0f, 19.0f, 160.0f, 9.0f }, mono (7.0f), Colours::textDim, juce::Justification::centredLeft);
        drawRetroStripes (g, { 126.0f, 6.0f, 44.0f, 13.0f });
        g.setColour (Colours::ink);
        g.fillRect (0.0f, 29.0f, 277.0f, 1.0f);
    }

    // Paints the whole 730 by 757 console: header and cartridge rack on the left up to x 273, a
    // dark edge and a screwed seam, the recessed slot bay at (293, 15), the master strip from x
    // 637, then the bezel from y 664 and the bottom strip from y 696. Later steps paint over
    // earlier ones, so the speckle stays visible only where nothing opaque covers it.
    void paintBackground (juce::Graphics& g)
    {
        // Console body.
        g.setGradientFill ({ juce::Colour (0xff22212a), 0.0f, 0.0f, juce::Colour (0xff131217), 0.0f, 757.0f, false });
        g.fillAll();
        // A fixed seed keeps the speckle identical on every build.
        drawSpeckle (g, { 0, 0, 730, 757 }, juce::Colours::white.withAlpha (0.04f), 26000, 4242);

        paintHeader (g);

        // Cartridge rack under the picker.
        const auto rack = juce::Rectangle<float> (0.0f, 30.0f, 273.0f, 634.0f);
        g.setColour (juce::Colour (0xff0e0d12));
        g.fillRect (rack);
        g.setGradientFill ({ juce::Colours::black.withAlpha (0.6f), 0.0f, 30.0f, juce::Colours::transparentBlack, 0.0f, 44.0f, false });
        g.fillRect (rack.withHeight (14.0f));
        g.setColour (juce::Colour (0xff08080b));
        // A dark rail along the rack's left 25 px, with faint 9 px marks every 6 px down it.
        g.fillRect (rack.withWidth (25.0f));

        for (auto y = 40.0f; y < 664.0f; y += 6.0f)
        {
            g.setColour (juce::Colours::white.withAlpha (0.03f));
            g.fillRect (8.0f, y, 9.0f, 1.0f);
        }

        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRect (273.0f, 30.0f, 1.0f, 634.0f);
        g.setColour (Colours::ink);
        g.fillRect (274.0f, 0.0f, 3.0f, 664.0f);

        // Seam between the rack and the slot bay.
        g.setGradientFill ({ juce::Colour (0xff3a3944), 277.0f, 0.0f, juce::Colour (0xff1a1920), 293.0f, 0.0f, false });
        g.fillRect (277.0f, 0.0f, 16.0f, 664.0f);

        for (auto y : { 40.0f, 330.0f, 620.0f })
            drawScrew (g, { 285.0f, y }, 3.0f);

        // Slot bay behind the glass.
        const auto bay = juce::Rectangle<float> (293.0f, 15.0f, 340.0f, 634.0f);
        // The bay is 340 by 634, the same size as glass_overlay.png.
        drawRecess (g, bay, 10.0f, juce::Colour (0xff101015));

        // The signal bus that the routing rows sit on.
        for (auto row : { 194.0f, 424.0f })
        {
            // Each bus starts 4 px below its row and is 38 px high.
            const auto bus = juce::Rectangle<float> (301.0f, row + 4.0f, 324.0f, 38.0f);
            g.setColour (juce::Colour (0xff17161c));
            g.fillRoundedRectangle (bus, 5.0f);
            g.setColour (juce::Colours::white.withAlpha (0.05f));
            g.drawRoundedRectangle (bus, 5.0f, 1.0f);
        }

        {
            juce::Graphics::ScopedSaveState save (g);
            // The rotation point (310, 217) is the centre of the text box, so the label turns a
            // quarter turn counter-clockwise in place and reads upward; (310, 447) does the same
            // for the box below.
            g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 310.0f, 217.0f));
            drawText (g, "I / II", { 290.0f, 211.0f, 40.0f, 12.0f }, monoBold (8.0f), Colours::teal.withAlpha (0.7f));
        }
        {
            juce::Graphics::ScopedSaveState save (g);
            g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 310.0f, 447.0f));
            drawText (g, "III", { 290.0f, 441.0f, 40.0f, 12.0f }, monoBold (8.0f), slotColour (2).withAlpha (0.7f));
        }

        drawText (g, "ROUTING", { 505.0f, 436.0f, 56.0f, 10.0f }, monoBold (8.0f), Colours::textDim.withAlpha (0.7f));
        drawText (g, "SLOT III", { 505.0f, 447.0f, 56.0f, 10.0f }, monoBold (8.0f), slotColour (2).withAlpha (0.6f));

        // Master strip on the right.
        const auto strip = juce::Rectangle<float> (637.0f, 0.0f, 93.0f, 664.0f);
        g.setGradientFill ({ juce::Colour (0xff26252e), strip.getX(), 0.0f, juce::Colour (0xff1b1a21), strip.getRight(), 0.0f, false });
        g.fillRect (strip);
        g.setColour (Colours::ink);
        g.fillRect (strip.getX(), 0.0f, 1.0f, 664.0f);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRect (strip.getX() + 1.0f, 0.0f, 1.0f, 664.0f);

        // Scale centres come from the table, so they line up with the knob cells; captions sit
        // 23.5 px below the centre, and rows with a nullptr caption get none.
        for (const auto& knob : mainKnobs)
        {
            const auto c = knob.position.toFloat() + juce::Point<float> (22.0f, 22.0f);
            drawKnobScale (g, c);

            if (knob.caption != nullptr)
                drawEngraved (g, knob.caption, { c.x - 30.0f, c.y + 23.5f, 60.0f, 11.0f }, 9.0f, knob.accent.withAlpha (0.85f));
        }

        // Section dividers with their names.
        for (auto [y, name, colour] : { std::tuple<float, const char*, juce::Colour> { 247.0f, "FILTER", Colours::teal },
                                        std::tuple<float, const char*, juce::Colour> { 404.0f, "FEEDBACK", Colours::coral } })
        {
            // Each divider is a dark line over a faint light line, with its name right-aligned
            // just below.
            g.setColour (Colours::ink);
            g.fillRect (641.0f, y, 85.0f, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.07f));
            g.fillRect (641.0f, y + 1.0f, 85.0f, 1.0f);
            drawText (g, name, { 641.0f, y + 3.0f, 85.0f, 9.0f }, monoBold (7.0f), colour.withAlpha (0.6f), juce::Justification::centredRight);
        }

        // Sockets for the filter keys.
        drawRecess (g, { 651.0f, 262.0f, 42.0f, 28.0f }, 5.0f, juce::Colour (0xff0d0c11));
        drawRecess (g, { 651.0f, 295.0f, 30.0f, 28.0f }, 5.0f, juce::Colour (0xff0d0c11));
        drawRecess (g, { 682.0f, 295.0f, 30.0f, 28.0f }, 5.0f, juce::Colour (0xff0d0c11));

        // Lower bezel between the main area and the bottom strip.
        const auto bezel = juce::Rectangle<float> (0.0f, 664.0f, 730.0f, 32.0f);
        g.setGradientFill ({ juce::Colour (0xff3b3a45), 0.0f, bezel.getY(), juce::Colour (0xff1c1b22), 0.0f, bezel.getBottom(), false });
        g.fillRect (bezel);
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.fillRect (0.0f, 664.0f, 730.0f, 1.0f);
        drawEngraved (g, "GRELKMOOR INDUSTRIES", { 16.0f, 671.0f, 220.0f, 16.0f }, 11.0f, Colours::textDim, juce::Justification::centredLeft);
        drawRetroStripes (g, { 250.0f, 673.0f, 60.0f, 14.0f });

        // 18 vents 12 px apart from x 470, so the last one ends at x 680.
        for (int i = 0; i < 18; ++i)
        {
            const auto x = 470.0f + (float) i * 12.0f;
            drawRecess (g, { x, 673.0f, 6.0f, 15.0f }, 3.0f, juce::Colour (0xff09080c));
        }

        for (auto x : { 6.0f, 724.0f })
            drawScrew (g, { x, 680.0f }, 3.0f);

        // Bottom strip.
        const auto bottom = juce::Rectangle<float> (0.0f, 696.0f, 730.0f, 61.0f);
        g.setColour (juce::Colour (0xff0f0e13));
        g.fillRect (bottom);
        g.setColour (Colours::ink);
        g.fillRect (0.0f, 696.0f, 730.0f, 2.0f);
        // A wide recess and a round one; a 52 px square with corner 26 is a circle.
        drawRecess (g, { 380.0f, 705.0f, 210.0f, 20.0f }, 4.0f, juce::Colour (0xff0a090d));
        drawRecess (g, { 672.0f, 702.0f, 52.0f, 52.0f }, 26.0f, juce::Colour (0xff0a090d));
        drawText (g, "THREE SLOTS. NINE BANDS. NO MERCY.", { 16.0f, 712.0f, 330.0f, 12.0f }, mono (9.0f), Colours::textDim.withAlpha (0.7f), juce::Justification::centredLeft);
        drawText (g, "HELP", { 620.0f, 722.0f, 48.0f, 12.0f }, monoBold (8.0f), Colours::textDim, juce::Justification::centredRight);
    }

    // A 340 by 634 bezel frame with four corner screws and a sheen; the opening inside the frame
    // stays transparent.
    void paintGlass (juce::Graphics& g)
    {
        const auto r = juce::Rectangle<float> (0.0f, 0.0f, 340.0f, 634.0f);

        // Bezel: a frame only, so the slots stay clearly visible.
        juce::Path frame;
        frame.addRoundedRectangle (r, 10.0f);
        frame.addRoundedRectangle (r.reduced (7.0f), 6.0f);
        // Even-odd filling turns the inner rounded rectangle into a hole, leaving a 7 px frame
        // instead of a filled plate.
        frame.setUsingNonZeroWinding (false);
        g.setGradientFill ({ juce::Colour (0xff4b4956), 0.0f, 0.0f, juce::Colour (0xff1a1920), 340.0f, 634.0f, false });
        g.fillPath (frame);
        g.setColour (Colours::ink);
        g.strokePath (frame, juce::PathStrokeType (1.0f));

        for (auto p : { juce::Point<float> (3.5f, 3.5f), juce::Point<float> (336.5f, 3.5f), juce::Point<float> (3.5f, 630.5f), juce::Point<float> (336.5f, 630.5f) })
            drawScrew (g, p, 2.4f);

        // A faint diagonal sheen over the glass.
        juce::Graphics::ScopedSaveState save (g);
        // The clip keeps both sheen bands inside the opening; their quadrilaterals run past the
        // left edge and are cut there. The saved state lasts until the function returns.
        g.reduceClipRegion (r.reduced (7.0f).toNearestInt());
        juce::Path sheen;
        sheen.addQuadrilateral (40.0f, 0.0f, 150.0f, 0.0f, -60.0f, 634.0f, -170.0f, 634.0f);
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.045f), 0.0f, 0.0f, juce::Colours::white.withAlpha (0.0f), 0.0f, 634.0f, false });
        g.fillPath (sheen);
        juce::Path thin;
        thin.addQuadrilateral (175.0f, 0.0f, 190.0f, 0.0f, -20.0f, 634.0f, -35.0f, 634.0f);
        g.setColour (juce::Colours::white.withAlpha (0.025f));
        g.fillPath (thin);
    }

    // Kinds starting with "prefilter" get the wider 38 px key with a PRE label and the curve in
    // its right 14 by 14 px; the others get a 26 px key with the curve filling it less a margin.
    // Only "hpffilter" and "prefilter_hpfon" draw a high-pass curve; every other kind draws a
    // low-pass one.
    void paintFilterKey (juce::Graphics& g, const juce::String& kind, bool on)
    {
        const auto pre = kind.startsWith ("prefilter");
        const auto key = pre ? juce::Rectangle<float> (1.0f, 1.0f, 38.0f, 24.0f) : juce::Rectangle<float> (1.0f, 1.0f, 26.0f, 24.0f);
        drawKey (g, key, on, Colours::teal, 4.0f);
        const auto c = on ? Colours::teal.brighter (0.3f) : Colours::textDim;

        // Response curve of the filter the key stands for.
        const auto highPass = kind == "hpffilter" || kind == "prefilter_hpfon";
        const auto curveArea = pre ? juce::Rectangle<float> (key.getX() + 21.0f, key.getY() + 5.0f, 14.0f, 14.0f)
                                   : key.reduced (5.0f, 6.0f);
        juce::Path curve;

        for (int i = 0; i <= 20; ++i)
        {
            const auto t = (float) i / 20.0f;
            // Both curves are 1 / (1 + x^4) and reach v = 0.5 at their corner: low-pass at t =
            // 0.55, high-pass at t = 0.45. In the high-pass case t is floored at 0.01 to avoid
            // dividing by zero at the first point, where v comes out almost 0.
            const auto v = highPass ? 1.0f / (1.0f + std::pow (0.45f / juce::jmax (t, 0.01f), 4.0f))
                                    : 1.0f / (1.0f + std::pow (t / 0.55f, 4.0f));
            const auto x = curveArea.getX() + t * curveArea.getWidth();
            const auto y = curveArea.getBottom() - v * curveArea.getHeight();
            // The first of the 21 points opens the path and the rest extend it.
            i == 0 ? curve.startNewSubPath (x, y) : curve.lineTo (x, y);
        }

        g.setColour (c);
        g.strokePath (curve, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        if (pre)
            drawText (g, "PRE", { key.getX() + 2.0f, key.getY(), 20.0f, key.getHeight() }, monoBold (9.0f), c);
    }

    // A dark rounded badge with a coloured rim; with speaker set it adds a speaker shape measured
    // in tenths of the width, plus a cross to its right.
    void paintIconBadge (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c, bool speaker)
    {
        g.setColour (Colours::ink.withAlpha (0.92f));
        g.fillRoundedRectangle (r, 5.0f);
        g.setColour (c);
        g.drawRoundedRectangle (r.reduced (0.5f), 5.0f, 1.2f);

        if (speaker)
        {
            const auto u = r.getWidth() / 10.0f;
            const auto o = r.getTopLeft();
            juce::Path p;
            p.startNewSubPath (o.x + 2.0f * u, o.y + r.getHeight() * 0.38f);
            p.lineTo (o.x + 3.6f * u, o.y + r.getHeight() * 0.38f);
            p.lineTo (o.x + 5.6f * u, o.y + r.getHeight() * 0.2f);
            p.lineTo (o.x + 5.6f * u, o.y + r.getHeight() * 0.8f);
            p.lineTo (o.x + 3.6f * u, o.y + r.getHeight() * 0.62f);
            p.lineTo (o.x + 2.0f * u, o.y + r.getHeight() * 0.62f);
            p.closeSubPath();
            g.fillPath (p);
            g.drawLine (o.x + 6.5f * u, o.y + r.getHeight() * 0.36f, o.x + 8.5f * u, o.y + r.getHeight() * 0.64f, 1.5f);
            g.drawLine (o.x + 8.5f * u, o.y + r.getHeight() * 0.36f, o.x + 6.5f * u, o.y + r.getHeight() * 0.64f, 1.5f);
        }
    }

    // Warning triangle for a 31 by 29 image: a glow behind, a dark fill, a coloured outline and an
    // exclamation mark.
    void paintWarning (juce::Graphics& g, juce::Colour c)
    {
        juce::Path tri;
        tri.addTriangle (15.5f, 2.0f, 29.0f, 26.5f, 2.0f, 26.5f);
        drawGlow (g, { 8.0f, 10.0f, 15.0f, 14.0f }, 4.0f, c, 2.0f);
        g.setColour (Colours::ink.withAlpha (0.9f));
        g.fillPath (tri);
        g.setColour (c);
        g.strokePath (tri, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        drawText (g, "!", { 2.0f, 9.0f, 27.0f, 17.0f }, monoBold (14.0f), c);
    }

    // The 40 px circle sits 4 px in from each side of the 48 px image, exactly the glow's spread,
    // so 4 + 40 + 4 fills the image without clipping; corner 20 keeps the glow round.
    void paintRoundButton (juce::Graphics& g, bool on)
    {
        const auto r = juce::Rectangle<float> (4.0f, 4.0f, 40.0f, 40.0f);

        if (on)
            drawGlow (g, r, 20.0f, Colours::yellow, 4.0f);

        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillEllipse (r.translated (0.0f, 1.5f));
        g.setGradientFill ({ on ? juce::Colour (0xff57552f) : juce::Colour (0xff44434e), r.getX(), r.getY(),
                             on ? juce::Colour (0xff26251a) : juce::Colour (0xff18171d), r.getX(), r.getBottom(), false });
        g.fillEllipse (r);
        g.setColour (on ? Colours::yellow : Colours::ink);
        g.drawEllipse (r.reduced (0.5f), 1.2f);
        drawText (g, "?", r.translated (0.0f, 1.0f), monoBold (24.0f), on ? Colours::yellow : Colours::textDim);
    }

    // A corner radius of half the height gives round ends, and text is 72% of the height: a 13 px
    // pill gets 9.36 px text. On fills with the colour under ink text; off shows a dark body with
    // a coloured outline and text.
    void paintPill (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool on, juce::Colour c)
    {
        if (on)
        {
            g.setColour (c);
            g.fillRoundedRectangle (r, r.getHeight() * 0.5f);
            drawText (g, text, r.translated (0.0f, 0.5f), monoBold (r.getHeight() * 0.72f), Colours::ink);
            return;
        }

        g.setColour (juce::Colour (0xff101014));
        g.fillRoundedRectangle (r, r.getHeight() * 0.5f);
        g.setColour (c.withAlpha (0.6f));
        g.drawRoundedRectangle (r.reduced (0.5f), r.getHeight() * 0.5f, 1.0f);
        drawText (g, text, r.translated (0.0f, 0.5f), monoBold (r.getHeight() * 0.72f), c.withAlpha (0.85f));
    }

    void paintHelpBack (juce::Graphics& g)
    {
        const auto r = juce::Rectangle<float> (0.0f, 0.0f, 277.0f, 222.0f);
        g.setGradientFill ({ juce::Colour (0xff34333d), 0.0f, 0.0f, juce::Colour (0xff1a1920), 0.0f, 222.0f, false });
        g.fillRect (r);
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.fillRect (0.0f, 0.0f, 277.0f, 1.0f);
        g.setColour (Colours::ink);
        g.fillRect (276.0f, 0.0f, 1.0f, 222.0f);

        // Header with the help lamp.
        g.setColour (Colours::yellow);
        g.fillEllipse (10.0f, 12.0f, 16.0f, 16.0f);
        drawText (g, "?", { 10.0f, 12.0f, 16.0f, 16.0f }, monoBold (13.0f), Colours::ink);
        drawEngraved (g, "CONTEXT HELP", { 33.0f, 11.0f, 150.0f, 18.0f }, 13.0f, Colours::yellow, juce::Justification::centredLeft);
        drawRetroStripes (g, { 200.0f, 14.0f, 64.0f, 12.0f });

        // The paper the title and text are printed on.
        const auto paper = juce::Rectangle<float> (4.0f, 38.0f, 269.0f, 179.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (paper.translated (0.0f, 1.5f), 4.0f);
        g.setGradientFill ({ Colours::paper, 0.0f, paper.getY(), Colours::paper.darker (0.12f), 0.0f, paper.getBottom(), false });
        g.fillRoundedRectangle (paper, 4.0f);
        drawSpeckle (g, paper.toNearestInt(), juce::Colour (0xff7a6f55).withAlpha (0.12f), 900, 99);
        g.setColour (juce::Colour (0xff5a5245).withAlpha (0.5f));
        g.fillRect (10.0f, 65.0f, 257.0f, 1.0f);
        g.setColour (Colours::coral.withAlpha (0.8f));
        g.fillRect (10.0f, 67.0f, 60.0f, 2.0f);
    }

    // A full-window overlay at 78% opacity with a dashed teal outline inset 18 px, a sheet with an
    // arrow into it, and the drop hints.
    void paintPresetDrop (juce::Graphics& g)
    {
        const auto r = juce::Rectangle<float> (0.0f, 0.0f, 730.0f, 664.0f);
        g.setColour (juce::Colour (0xff060609).withAlpha (0.78f));
        g.fillRect (r);

        juce::Path outline;
        outline.addRoundedRectangle (r.reduced (18.0f), 16.0f);
        const float dashes[] = { 14.0f, 9.0f };
        juce::Path dashed;
        // createDashedStroke turns the outline into a fillable shape of 14 px dashes and 9 px
        // gaps, which is why it is filled rather than stroked.
        juce::PathStrokeType (3.0f).createDashedStroke (dashed, outline, dashes, 2);
        g.setColour (Colours::teal);
        g.fillPath (dashed);

        // A preset sheet with an arrow into it.
        const auto sheet = juce::Rectangle<float> (90.0f, 110.0f).withCentre ({ 365.0f, 270.0f });
        // The sheet is centred on x 365, the middle of the 730 px width, and spans y 215 to 325;
        // the arrow from y 160 ends at 250, inside it.
        g.setColour (Colours::ink);
        g.fillRoundedRectangle (sheet, 6.0f);
        g.setColour (Colours::teal);
        g.drawRoundedRectangle (sheet, 6.0f, 2.5f);

        // Five text lines, alternately 58 and 40 px wide, 10 px apart.
        for (int i = 0; i < 5; ++i)
            g.fillRect (sheet.getX() + 16.0f, sheet.getY() + 50.0f + (float) i * 10.0f, (i % 2 == 0 ? 58.0f : 40.0f), 3.0f);

        juce::Path arrow;
        arrow.addArrow ({ 365.0f, 160.0f, 365.0f, 250.0f }, 10.0f, 30.0f, 24.0f);
        g.setColour (Colours::yellow);
        g.fillPath (arrow);

        drawText (g, "DROP PRESETS TO IMPORT", { 0.0f, 350.0f, 730.0f, 30.0f }, monoBold (24.0f), Colours::textBright);
        drawText (g, ".gmipreset files go to User / Imported", { 0.0f, 384.0f, 730.0f, 20.0f }, mono (13.0f), Colours::textDim);
        drawText (g, "whole folders go to User / <folder name>", { 0.0f, 404.0f, 730.0f, 20.0f }, mono (13.0f), Colours::textDim);
    }

    void paintFilterLabel (juce::Graphics& g, const juce::String& text)
    {
        drawText (g, text, { 0.0f, 0.0f, 31.0f, 14.0f }, monoBold (11.0f), Colours::teal.withAlpha (0.9f));
    }
}

void paintWindowImages (const ImageWriter& write)
{
    auto paint = [&] (const juce::String& name, int w, int h, std::function<void (juce::Graphics&)> painter)
    {
        paintImage (write, name, w, h, painter);
    };

    paint ("background.png", 730, 757, paintBackground);
    paint ("glass_overlay.png", 340, 634, paintGlass);
    paint ("PRESET_DROP.png", 730, 664, paintPresetDrop);
    paint ("help_back.png", 277, 222, paintHelpBack);

    // One 44 by 4004 strip of 91 frames stacked downward; frame n has proportion n / 90, so the
    // first is exactly 0 and the last exactly 1. Each frame moves the origin to its cell and clips
    // to it, and the saved state undoes both before the next.
    paint ("mainknob_botL_44x44.png", 44, 44 * 91, [] (juce::Graphics& g)
    {
        for (int frame = 0; frame < 91; ++frame)
        {
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (0, frame * 44);
            g.reduceClipRegion (0, 0, 44, 44);
            paintKnobFrame (g, (float) frame / 90.0f);
        }
    });

    // Capturing the table row, and kind and on below, by reference holds because paint runs the
    // painter before the loop moves on.
    for (const auto& knob : mainKnobs)
        paint (juce::String ("mainknob_overlay_") + knob.overlay + ".png", 44, 44, [&] (auto& g) { paintKnobOverlay (g, knob); });

    paint ("feedback_icn_1.png", 31, 29, [] (auto& g) { paintWarning (g, Colours::yellow); });
    paint ("feedback_icn_2.png", 31, 29, [] (auto& g) { paintWarning (g, Colours::coral); });
    paint ("mute_icn.png", 30, 31, [] (auto& g) { paintIconBadge (g, { 2.0f, 3.0f, 26.0f, 25.0f }, Colours::coral, true); });
    paint ("label_hpf.png", 31, 14, [] (auto& g) { paintFilterLabel (g, "HPF"); });
    paint ("label_lpf.png", 31, 14, [] (auto& g) { paintFilterLabel (g, "LPF"); });

    // Four kinds times off and on give eight images, named <kind>_off.png and <kind>_on.png.
    for (auto* kind : { "hpffilter", "lpffilter", "prefilter", "prefilter_hpfon" })
        for (auto on : { false, true })
            paint (juce::String (kind) + (on ? "_on.png" : "_off.png"), 40, 43, [&] (auto& g) { paintFilterKey (g, kind, on); });

    paint ("help_off.png", 48, 48, [] (auto& g) { paintRoundButton (g, false); });
    paint ("help_on.png", 48, 48, [] (auto& g) { paintRoundButton (g, true); });
    paint ("presets_off.png", 60, 14, [] (auto& g) { paintPill (g, { 0.5f, 0.5f, 59.0f, 13.0f }, "PRESETS", false, Colours::teal); });
    paint ("presets_on.png", 60, 14, [] (auto& g) { paintPill (g, { 0.5f, 0.5f, 59.0f, 13.0f }, "PRESETS", true, Colours::teal); });
}

// Writes the preset panel pictures: the panel background, two title bars, four button states, the
// row selection and hover bars and four folder triangles.
void paintPresetPanelImages (const ImageWriter& write)
{
    auto paint = [&] (const juce::String& name, int w, int h, std::function<void (juce::Graphics&)> painter)
    {
        paintImage (write, name, w, h, painter);
    };

    // Reuses the window header, then a dark band from y 30 to 80 and a recessed list area below it
    // with corner 0, so its edges stay square.
    paint ("preset_background.png", 277, 664, [] (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (0xff1c1b21));
        drawSpeckle (g, { 0, 0, 277, 664 }, juce::Colours::white.withAlpha (0.035f), 5000, 777);
        paintHeader (g);
        g.setColour (juce::Colour (0xff15141a));
        g.fillRect (0.0f, 30.0f, 277.0f, 50.0f);
        drawRecess (g, { 0.0f, 80.0f, 273.0f, 584.0f }, 0.0f, juce::Colour (0xff2b2a31));
        g.setColour (Colours::ink);
        g.fillRect (274.0f, 0.0f, 3.0f, 664.0f);
    });

    for (auto [name, title, colour] : { std::tuple<const char*, const char*, juce::Colour> { "preset_titlebar_user.png", "USER PRESETS", Colours::teal },
                                        std::tuple<const char*, const char*, juce::Colour> { "preset_titlebar_factory.png", "FACTORY PRESETS", Colours::yellow } })
    {
        // Bindings are captured by init-capture: clang before 16 cannot capture them otherwise.
        paint (name, 262, 34, [&, title = title, colour = colour] (juce::Graphics& g)
        {
            const auto r = juce::Rectangle<float> (0.0f, 2.0f, 262.0f, 30.0f);
            g.setGradientFill ({ juce::Colour (0xff35343e), 0.0f, r.getY(), juce::Colour (0xff1e1d24), 0.0f, r.getBottom(), false });
            g.fillRect (r);
            g.setColour (colour);
            g.fillRect (r.getX(), r.getBottom() - 2.0f, r.getWidth(), 2.0f);
            drawEngraved (g, title, r.withTrimmedLeft (12.0f).withTrimmedBottom (2.0f), 12.0f, colour, juce::Justification::centredLeft);
            drawRetroStripes (g, { 200.0f, r.getY() + 8.0f, 50.0f, 12.0f });
        });
    }

    // Two hover states times two buttons give four images, the hover ones ending in _hover.png.
    for (auto hover : { false, true })
    {
        const juce::String suffix (hover ? "_hover.png" : ".png");

        for (auto [name, text, folder] : { std::tuple<const char*, const char*, bool> { "preset_add_preset", "SAVE AS...", false },
                                           std::tuple<const char*, const char*, bool> { "preset_add_folder", "MANAGE...", true } })
        {
            paint (juce::String (name) + suffix, 128, 50, [&, text = text, folder = folder] (juce::Graphics& g)
            {
                const auto key = juce::Rectangle<float> (4.0f, 7.0f, 120.0f, 36.0f);
                drawKey (g, key, hover, Colours::teal, 6.0f);
                const auto c = hover ? Colours::teal.brighter (0.3f) : Colours::textBright.withAlpha (0.8f);
                const auto icon = juce::Rectangle<float> (14.0f, 16.0f, 18.0f, 18.0f);
                g.setColour (c);

                // The folder icon is two outlined rounded rectangles, body and tab; otherwise a
                // plus of two 16 px bars crossing at the icon centre.
                if (folder)
                {
                    juce::Path p;
                    p.addRoundedRectangle (icon.getX(), icon.getY() + 4.0f, 18.0f, 13.0f, 2.0f);
                    p.addRoundedRectangle (icon.getX(), icon.getY() + 1.0f, 8.0f, 5.0f, 1.5f);
                    g.strokePath (p, juce::PathStrokeType (1.5f));
                }
                else
                {
                    g.fillRect (icon.getCentreX() - 1.0f, icon.getY() + 1.0f, 2.5f, 16.0f);
                    g.fillRect (icon.getX() + 1.0f, icon.getCentreY() - 1.0f, 16.0f, 2.5f);
                }

                // The text starts at x 36, clear of the icon, which ends at x 32.
                drawText (g, text, key.withTrimmedLeft (32.0f), monoBold (12.0f), c, juce::Justification::centredLeft);
            });
        }
    }

    // Selected row: a teal gradient with a 4 px yellow bar on the left; the hover row below is a
    // faint white wash with a 2 px teal bar.
    paint ("preset_selection.png", 257, 22, [] (juce::Graphics& g)
    {
        g.setGradientFill ({ Colours::teal.brighter (0.2f), 0.0f, 0.0f, Colours::teal.darker (0.3f), 0.0f, 22.0f, false });
        g.fillRect (0, 0, 257, 22);
        g.setColour (Colours::yellow);
        g.fillRect (0, 0, 4, 22);
    });
    paint ("preset_hover.png", 257, 22, [] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillRect (0, 0, 257, 22);
        g.setColour (Colours::teal.withAlpha (0.7f));
        g.fillRect (0, 0, 2, 22);
    });

    // Four triangles: open ones point down, closed ones point right. Selected ones are ink;
    // otherwise open is yellow and closed teal.
    for (auto selected : { false, true })
        for (auto open : { false, true })
        {
            // For example, selected and closed gives preset_triangle_selected_off.png.
            const juce::String name = juce::String ("preset_triangle_") + (selected ? "selected_" : "") + (open ? "on.png" : "off.png");
            paint (name, 10, 10, [&] (juce::Graphics& g)
            {
                juce::Path p;
                open ? p.addTriangle (1.0f, 2.5f, 9.0f, 2.5f, 5.0f, 8.5f) : p.addTriangle (2.5f, 1.0f, 8.5f, 5.0f, 2.5f, 9.0f);
                g.setColour (selected ? Colours::ink : open ? Colours::yellow : Colours::teal);
                g.fillPath (p);
            });
        }
}
}
