/*
 * Renders the cartridge artwork as PNG images. cartKinds() is a fixed table giving each kind an
 * image id, display name, colour and motif. drawMotif draws the icon for a motif, drawLabel builds
 * a printed label around it, and drawCartridge draws the whole shell with that label in a recess.
 * paintCartImages and paintPickerMarks paint each image into a fresh canvas and hand it, with a
 * file name, to the supplied writer. A kind's index is worked out from its address inside
 * cartKinds(), so every CartKind passed in must be an element of that vector.
 */
#include "CartArt.h"

namespace Skin
{
namespace
{
    // Motifs reach drawMotif as a plain int from CartKind::motif; motifEmpty has no case of its
    // own and is drawn by the default branch, as is any value outside the list.
    enum Motif
    {
        motifEmpty, motifSineFold, motifBolt, motifJitter, motifCannon, motifVoid, motifBits,
        motifHammer, motifSpiral, motifWaves, motifBeams, motifKnife, motifCrosshair, motifPaw
    };

    // Every motif is drawn in just two tones taken from the kind's colour: a dark, nearly opaque
    // ink and a lighter, translucent shine.
    juce::Colour inkFor (juce::Colour c)      { return c.darker (2.2f).withAlpha (0.92f); }
    juce::Colour shineFor (juce::Colour c)    { return c.brighter (0.9f).withAlpha (0.85f); }

    // Draws two strokes for an embossed look: a full-width ink stroke, then a shine stroke 28% as
    // wide (at least 0.8) moved up and left by 18% of the width. For width 4, the shine is 1.12
    // wide and offset by -0.72 on each axis.
    void strokeBoth (juce::Graphics& g, const juce::Path& p, juce::Colour c, float width)
    {
        g.setColour (inkFor (c));
        g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (shineFor (c));
        g.strokePath (p, juce::PathStrokeType (juce::jmax (0.8f, width * 0.28f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      juce::AffineTransform::translation (-width * 0.18f, -width * 0.18f));
    }

    // Fills with ink, then traces the outline in a 0.8px shine line at 55% of the shine alpha,
    // moved 0.6px up and left.
    void fillBoth (juce::Graphics& g, const juce::Path& p, juce::Colour c)
    {
        g.setColour (inkFor (c));
        g.fillPath (p);
        g.setColour (shineFor (c).withMultipliedAlpha (0.55f));
        g.strokePath (p, juce::PathStrokeType (0.8f), juce::AffineTransform::translation (-0.6f, -0.6f));
    }

    // Sizes scale with s, the shorter side, so a motif fits inside a non-square area. The base
    // stroke w is 7.5% of s with a floor of 1.6: s = 40 gives 3.0, and s = 20 gives 1.5, which is
    // raised to 1.6.
    void drawMotif (juce::Graphics& g, juce::Rectangle<float> r, int motif, juce::Colour c)
    {
        using juce::MathConstants;
        const auto s = juce::jmin (r.getWidth(), r.getHeight());
        const auto cx = r.getCentreX(), cy = r.getCentreY();
        const auto w = juce::jmax (1.6f, s * 0.075f);
        juce::Path p;

        switch (motif)
        {
            case motifSineFold:
            {
                // Two waves; the second has a smaller amplitude and a phase shifted by one radian.
                // The inner sine, scaled by 2.6, feeds an outer sine that folds the peaks over
                // while keeping y within cy ± amp.
                for (int line = 0; line < 2; ++line)
                {
                    juce::Path wave;
                    const auto amp = r.getHeight() * (line == 0 ? 0.34f : 0.2f);

                    // 81 samples with t running from 0 to 1 inclusive, so the wave spans the full
                    // width of r.
                    for (int i = 0; i <= 80; ++i)
                    {
                        const auto t = (float) i / 80.0f;
                        const auto x = r.getX() + t * r.getWidth();
                        const auto v = std::sin (2.6f * std::sin (t * MathConstants<float>::twoPi * 1.5f + (float) line));
                        const auto y = cy + amp * v;
                        // The first sample starts the subpath and each later sample extends it;
                        // the same pattern is used in the other sampled motifs.
                        i == 0 ? wave.startNewSubPath (x, y) : wave.lineTo (x, y);
                    }

                    strokeBoth (g, wave, c, line == 0 ? w : w * 0.6f);
                }
                break;
            }
            case motifBolt:
            {
                // The bolt polygon is laid out in units of a tenth of s around the centre.
                const auto u = s / 10.0f;
                p.startNewSubPath (cx + 1.0f * u, cy - 4.6f * u);
                p.lineTo (cx - 2.4f * u, cy + 0.6f * u);
                p.lineTo (cx - 0.2f * u, cy + 0.6f * u);
                p.lineTo (cx - 1.4f * u, cy + 4.8f * u);
                p.lineTo (cx + 2.6f * u, cy - 1.0f * u);
                p.lineTo (cx + 0.3f * u, cy - 1.0f * u);
                p.lineTo (cx + 1.8f * u, cy - 4.6f * u);
                p.closeSubPath();
                fillBoth (g, p, c);

                // Six short radial dashes from 3.6u to 4.8u, turned 0.4 rad away from the axes so
                // none of them is horizontal.
                for (int i = 0; i < 6; ++i)
                {
                    const auto a = (float) i * MathConstants<float>::twoPi / 6.0f + 0.4f;
                    juce::Path spark;
                    spark.startNewSubPath (cx + std::cos (a) * 3.6f * u, cy + std::sin (a) * 3.6f * u);
                    spark.lineTo (cx + std::cos (a) * 4.8f * u, cy + std::sin (a) * 4.8f * u);
                    strokeBoth (g, spark, c, w * 0.5f);
                }
                break;
            }
            case motifJitter:
            {
                Noise noise (1234);
                juce::Path scribble;

                // 41 points: a gentle sine plus a noise offset scaled to 45% of the height.
                for (int i = 0; i <= 40; ++i)
                {
                    const auto x = r.getX() + r.getWidth() * (float) i / 40.0f;
                    const auto y = cy + r.getHeight() * 0.12f * std::sin ((float) i * 0.45f) + (noise.next() - 0.5f) * r.getHeight() * 0.45f;
                    i == 0 ? scribble.startNewSubPath (x, y) : scribble.lineTo (x, y);
                }

                strokeBoth (g, scribble, c, w * 0.55f);

                // Three flies at 22%, 50% and 78% across; the middle one sits high (20% down) and
                // the others low (78%). Each has a filled body and two wing outlines above it.
                for (int i = 0; i < 3; ++i)
                {
                    const auto fx = r.getX() + r.getWidth() * (0.22f + 0.28f * (float) i);
                    const auto fy = r.getY() + r.getHeight() * (i == 1 ? 0.2f : 0.78f);
                    juce::Path fly;
                    fly.addEllipse (fx - s * 0.05f, fy - s * 0.035f, s * 0.1f, s * 0.07f);
                    fillBoth (g, fly, c);
                    g.setColour (shineFor (c).withAlpha (0.6f));
                    g.drawEllipse (fx - s * 0.09f, fy - s * 0.11f, s * 0.08f, s * 0.06f, 0.8f);
                    g.drawEllipse (fx + s * 0.01f, fy - s * 0.11f, s * 0.08f, s * 0.06f, 0.8f);
                }
                break;
            }
            case motifCannon:
            {
                // Four arcs around the mouth, which sits 62% across, with radius 0.11·s·i and
                // strokes thinning by 15% per ring (ring 4 is 0.4w). In JUCE arc angles run
                // clockwise from twelve o'clock, so 0.35 to π−0.35 opens the rings toward the
                // right.
                const auto mouth = juce::Point<float> (r.getX() + r.getWidth() * 0.62f, cy);

                for (int i = 1; i <= 4; ++i)
                {
                    juce::Path ring;
                    const auto rr = s * 0.11f * (float) i;
                    ring.addCentredArc (mouth.x, mouth.y, rr, rr, 0.0f, 0.35f, MathConstants<float>::pi - 0.35f, true);
                    strokeBoth (g, ring, c, w * (1.0f - 0.15f * (float) i));
                }

                // The barrel runs from 8% across up to the mouth, and the wheel hangs below it;
                // both go into p so one fillBoth draws them together.
                p.addRoundedRectangle (r.getX() + r.getWidth() * 0.08f, cy - s * 0.13f, mouth.x - r.getX() - r.getWidth() * 0.08f, s * 0.26f, s * 0.05f);
                p.addEllipse (r.getX() + r.getWidth() * 0.12f, cy + s * 0.08f, s * 0.26f, s * 0.26f);
                fillBoth (g, p, c);
                break;
            }
            case motifVoid:
            {
                // Each of the 18 dots reads four noise values in a fixed order (alpha, diameter,
                // x, y), so reordering these calls changes the whole star field.
                Noise noise (77);

                for (int i = 0; i < 18; ++i)
                {
                    g.setColour (shineFor (c).withAlpha (0.4f + 0.5f * noise.next()));
                    const auto d = 0.8f + noise.next() * 1.4f;
                    g.fillEllipse (r.getX() + noise.next() * r.getWidth(), r.getY() + noise.next() * r.getHeight(), d, d);
                }

                // The ring is stroked first, and the dark sphere then covers its back. The front
                // arc from halfPi to 3·halfPi (three o'clock round through six to nine) is redrawn
                // over the sphere, so the ring appears to pass in front of it.
                juce::Path disk;
                disk.addEllipse (juce::Rectangle<float> (s * 0.86f, s * 0.26f).withCentre ({ cx, cy }));
                g.setColour (shineFor (c));
                g.strokePath (disk, juce::PathStrokeType (w * 0.7f));
                g.setColour (Colours::ink);
                g.fillEllipse (juce::Rectangle<float> (s * 0.46f, s * 0.46f).withCentre ({ cx, cy }));
                g.setColour (shineFor (c).withAlpha (0.7f));
                g.drawEllipse (juce::Rectangle<float> (s * 0.5f, s * 0.5f).withCentre ({ cx, cy }), w * 0.35f);
                juce::Path front;
                front.addCentredArc (cx, cy, s * 0.43f, s * 0.13f, 0.0f, MathConstants<float>::halfPi, MathConstants<float>::halfPi * 3.0f, true);
                g.setColour (shineFor (c));
                g.strokePath (front, juce::PathStrokeType (w * 0.7f));
                break;
            }
            case motifBits:
            {
                juce::Path stairs;
                // Eight flat steps of one sine period, with the level rounded to thirds. For i =
                // 1, sin(π/4) ≈ 0.707, times 3 is 2.12, which rounds to 2, so v = 0.667; for i =
                // 2, v = 1 and y = cy − 0.35h.
                const int steps = 8;
                const auto sw = r.getWidth() / (float) steps;

                for (int i = 0; i < steps; ++i)
                {
                    const auto v = std::round (3.0f * std::sin ((float) i / (float) steps * MathConstants<float>::twoPi)) / 3.0f;
                    const auto y = cy - v * r.getHeight() * 0.35f;
                    const auto x = r.getX() + sw * (float) i;
                    i == 0 ? stairs.startNewSubPath (x, y) : stairs.lineTo (x, y);
                    stairs.lineTo (x + sw, y);
                }

                strokeBoth (g, stairs, c, w * 0.8f);
                const auto px = s * 0.09f;

                // Seven pixels stacked down from the top-right corner: the column from the right
                // is i % 3 and the row is i / 3, at a pitch of 1.3 pixel sizes. For example, i = 6
                // is column 0, row 2.
                for (int i = 0; i < 7; ++i)
                {
                    juce::Path pixel;
                    pixel.addRectangle (r.getRight() - px * (float) (1 + (i % 3)) * 1.3f, r.getY() + px * (float) (i / 3) * 1.3f, px, px);
                    fillBoth (g, pixel, c);
                }
                break;
            }
            case motifHammer:
            {
                // The hammer is built around the origin and then rotated by −0.6 rad before it is
                // moved next to the centre. Rotating first makes it turn about its own handle
                // rather than about the canvas origin.
                juce::Path h;
                h.addRoundedRectangle (-s * 0.05f, -s * 0.05f, s * 0.1f, s * 0.7f, s * 0.03f);
                h.addRoundedRectangle (-s * 0.26f, -s * 0.16f, s * 0.4f, s * 0.15f, s * 0.02f);
                h.addEllipse (s * 0.1f, -s * 0.19f, s * 0.2f, s * 0.21f);
                const auto t = juce::AffineTransform::rotation (-0.6f).translated (cx - s * 0.05f, cy - s * 0.18f);
                h.applyTransform (t);
                fillBoth (g, h, c);

                for (int i = 0; i < 3; ++i)
                {
                    juce::Path impact;
                    // Three impact lines at −2.2, −1.75 and −1.3 rad, each running from radius
                    // 0.12s to 0.22s around a point up and to the right of centre.
                    const auto a = -2.2f + 0.45f * (float) i;
                    impact.startNewSubPath (cx + s * 0.28f + std::cos (a) * s * 0.12f, cy - s * 0.3f + std::sin (a) * s * 0.12f);
                    impact.lineTo (cx + s * 0.28f + std::cos (a) * s * 0.22f, cy - s * 0.3f + std::sin (a) * s * 0.22f);
                    strokeBoth (g, impact, c, w * 0.4f);
                }
                break;
            }
            case motifSpiral:
            {
                juce::Path spiral;

                // 121 points over 2.6 turns, with the radius growing linearly from 0.04s to 0.46s.
                // Using sin for x and −cos for y starts the curve straight above the centre and
                // winds it clockwise on screen.
                for (int i = 0; i <= 120; ++i)
                {
                    const auto t = (float) i / 120.0f;
                    const auto a = t * MathConstants<float>::twoPi * 2.6f;
                    const auto rr = s * (0.04f + 0.42f * t);
                    const auto x = cx + std::sin (a) * rr;
                    const auto y = cy - std::cos (a) * rr;
                    i == 0 ? spiral.startNewSubPath (x, y) : spiral.lineTo (x, y);
                }

                strokeBoth (g, spiral, c, w * 0.6f);
                // Two clock hands from the centre: one points straight up at 0.2s, the other goes
                // toward the lower left.
                juce::Path hands;
                hands.startNewSubPath (cx, cy);
                hands.lineTo (cx, cy - s * 0.2f);
                hands.startNewSubPath (cx, cy);
                hands.lineTo (cx - s * 0.14f, cy + s * 0.06f);
                strokeBoth (g, hands, c, w * 0.8f);
                break;
            }
            case motifWaves:
            {
                // Three rows of humps with baselines at 42%, 66% and 90% of the height. |sin| over
                // 3π gives three humps per row, each row's phase is shifted by its index, and the
                // strokes thin from 0.9w through 0.7w to 0.5w.
                for (int line = 0; line < 3; ++line)
                {
                    juce::Path hump;
                    const auto base = r.getY() + r.getHeight() * (0.42f + 0.24f * (float) line);

                    for (int i = 0; i <= 60; ++i)
                    {
                        const auto t = (float) i / 60.0f;
                        const auto x = r.getX() + t * r.getWidth();
                        const auto y = base - std::abs (std::sin (t * MathConstants<float>::pi * 3.0f + (float) line)) * r.getHeight() * 0.22f;
                        i == 0 ? hump.startNewSubPath (x, y) : hump.lineTo (x, y);
                    }

                    strokeBoth (g, hump, c, w * (0.9f - 0.2f * (float) line));
                }

                // An eye in the upper right, with a small shine pupil drawn over it.
                juce::Path eye;
                eye.addEllipse (r.getX() + r.getWidth() * 0.7f, r.getY() + r.getHeight() * 0.1f, s * 0.16f, s * 0.1f);
                fillBoth (g, eye, c);
                g.setColour (shineFor (c));
                g.fillEllipse (r.getX() + r.getWidth() * 0.7f + s * 0.06f, r.getY() + r.getHeight() * 0.1f + s * 0.02f, s * 0.05f, s * 0.06f);
                break;
            }
            case motifBeams:
            {
                // Seven beams fan out from an emitter near the bottom left. The end point works
                // out to roughly (cos a·1.1s, sin a·0.75s) from the origin. At i = 0 (a = −1.45)
                // that is about (+0.13s, −0.74s), nearly vertical; at i = 6 (a = −0.13) it is
                // about (+1.09s, −0.10s), nearly flat. Even-numbered beams are drawn thick and
                // odd-numbered beams thin.
                const auto origin = juce::Point<float> (r.getX() + r.getWidth() * 0.12f, r.getBottom() - r.getHeight() * 0.1f);

                for (int i = 0; i < 7; ++i)
                {
                    const auto a = -1.45f + 0.22f * (float) i;
                    juce::Path beam;
                    beam.startNewSubPath (origin);
                    beam.lineTo (origin.x + std::sin (a + 1.57f) * s * 1.1f, origin.y - std::cos (a + 1.57f) * s * 0.0f - std::sin (-a) * s * 0.75f);
                    strokeBoth (g, beam, c, w * (i % 2 == 0 ? 0.9f : 0.45f));
                }

                juce::Path emitter;
                emitter.addEllipse (origin.x - s * 0.1f, origin.y - s * 0.1f, s * 0.2f, s * 0.2f);
                fillBoth (g, emitter, c);
                break;
            }
            case motifKnife:
            {
                // The blade has a curved spine (a quadratic) and a straight back, and a rounded
                // handle is added to the same path. It is built at the origin, then rotated by
                // −0.35 rad and moved to just above the centre.
                juce::Path blade;
                blade.startNewSubPath (-s * 0.45f, 0.0f);
                blade.quadraticTo (0.0f, -s * 0.2f, s * 0.3f, -s * 0.02f);
                blade.lineTo (s * 0.3f, s * 0.06f);
                blade.lineTo (-s * 0.45f, 0.0f);
                blade.closeSubPath();
                blade.addRoundedRectangle (s * 0.3f, -s * 0.05f, s * 0.28f, s * 0.13f, s * 0.04f);
                blade.applyTransform (juce::AffineTransform::rotation (-0.35f).translated (cx, cy - s * 0.06f));
                fillBoth (g, blade, c);

                // Nine grains along a diagonal that falls to the right, shrinking from 0.07s to
                // 0.03s.
                for (int i = 0; i < 9; ++i)
                {
                    const auto x = r.getX() + r.getWidth() * (0.15f + 0.08f * (float) i);
                    const auto y = r.getY() + r.getHeight() * (0.62f + 0.035f * (float) i);
                    const auto d = s * (0.07f - 0.005f * (float) i);
                    juce::Path grain;
                    grain.addEllipse (x, y, d, d);
                    fillBoth (g, grain, c);
                }
                break;
            }
            case motifCrosshair:
            {
                // Both rings are stroked as one path. The hairs leave a gap of 0.2·rr around the
                // centre and reach past the outer ring, to 1.35·rr sideways and 1.2·rr vertically.
                juce::Path cross;
                const auto rr = s * 0.36f;
                cross.addEllipse (cx - rr, cy - rr, rr * 2.0f, rr * 2.0f);
                cross.addEllipse (cx - rr * 0.45f, cy - rr * 0.45f, rr * 0.9f, rr * 0.9f);
                strokeBoth (g, cross, c, w * 0.6f);
                juce::Path hairs;
                hairs.startNewSubPath (cx - rr * 1.35f, cy); hairs.lineTo (cx - rr * 0.2f, cy);
                hairs.startNewSubPath (cx + rr * 0.2f, cy); hairs.lineTo (cx + rr * 1.35f, cy);
                hairs.startNewSubPath (cx, cy - rr * 1.2f); hairs.lineTo (cx, cy - rr * 0.2f);
                hairs.startNewSubPath (cx, cy + rr * 0.2f); hairs.lineTo (cx, cy + rr * 1.2f);
                strokeBoth (g, hairs, c, w * 0.55f);
                break;
            }
            case motifPaw:
            {
                // A palm ellipse plus four fingers. Each finger is rotated about a point near its
                // base by (i − 1.5)·0.35 rad, i.e. −0.525, −0.175, 0.175 and 0.525, so they fan
                // out evenly. The fingers are merged into paw so that a single fillBoth shades
                // them all.
                juce::Path paw;
                paw.addEllipse (cx - s * 0.2f, cy - s * 0.02f, s * 0.4f, s * 0.34f);
                const float fx[] = { -0.3f, -0.12f, 0.08f, 0.26f };
                const float fy[] = { -0.12f, -0.3f, -0.3f, -0.12f };

                for (int i = 0; i < 4; ++i)
                {
                    juce::Path finger;
                    finger.addRoundedRectangle (cx + s * fx[i] - s * 0.02f, cy + s * fy[i] - s * 0.05f, s * 0.13f, s * 0.2f, s * 0.06f);
                    finger.applyTransform (juce::AffineTransform::rotation ((float) (i - 1.5f) * 0.35f, cx + s * fx[i] + s * 0.045f, cy + s * fy[i] + s * 0.1f));
                    paw.addPath (finger);
                }

                fillBoth (g, paw, c);
                juce::Path curl;
                // An open curl running from 0 to 4.5 rad, about 258 degrees.
                curl.addCentredArc (cx + s * 0.34f, cy - s * 0.32f, s * 0.08f, s * 0.08f, 0.0f, 0.0f, 4.5f, true);
                strokeBoth (g, curl, c, w * 0.4f);
                break;
            }
            // Covers motifEmpty and any unknown value: a dashed rounded frame and a question mark.
            // createDashedStroke returns the dash outlines as a path, which is why it is filled
            // rather than stroked.
            default:
            {
                juce::Path q;
                q.addRoundedRectangle (r.reduced (r.getWidth() * 0.2f, r.getHeight() * 0.12f), 4.0f);
                const float dashes[] = { 4.0f, 3.0f };
                juce::Path dashed;
                juce::PathStrokeType (1.2f).createDashedStroke (dashed, q, dashes, 2);
                g.setColour (c.brighter (0.6f).withAlpha (0.8f));
                g.fillPath (dashed);
                drawText (g, "?", r, monoBold (s * 0.5f), c.brighter (0.8f));
                break;
            }
        }
    }

    // Dots on a 3px grid, with rows shifted by half a step whenever fmod(y, 6) ≥ 3; this is based
    // on the absolute y, not on the offset inside r. The dot diameter is 1.4·t² from left to
    // right, and dots under 0.15 are skipped. For example, t = 0.3 gives 0.126 (skipped), t = 0.5
    // gives 0.35, and the right edge reaches 1.4. The clip is restored when save goes out of
    // scope.
    void drawHalftone (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c)
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (r.toNearestInt());
        const auto step = 3.0f;

        for (auto y = r.getY(); y < r.getBottom(); y += step)
            for (auto x = r.getX() + (std::fmod (y, step * 2.0f) < step ? 0.0f : step * 0.5f); x < r.getRight(); x += step)
            {
                const auto t = (x - r.getX()) / r.getWidth();
                const auto d = 1.4f * t * t;

                if (d > 0.15f)
                {
                    g.setColour (c);
                    g.fillEllipse (x - d * 0.5f, y - d * 0.5f, d, d);
                }
            }
    }

    // The printed label: colour field with the motif and a dark name band.
    void drawLabel (juce::Graphics& g, juce::Rectangle<float> label, const CartKind& kind, int index,
                    float nameHeight, bool twoLineName, bool showCode)
    {
        // The name band takes 30% of the label's height, or 36% for a two-line name; the art field
        // fills the rest above it.
        const auto c = juce::Colour (kind.colour);
        const auto band = label.getHeight() * (twoLineName ? 0.36f : 0.3f);
        const auto art = label.withTrimmedBottom (band);

        // Everything after this point is clipped to the rounded label outline. save restores the
        // caller's clip on return, so later drawing on g is not affected.
        juce::Path shape;
        shape.addRoundedRectangle (label, 3.0f);
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (shape);

        // A vertical gradient over the art field only; the band below is filled separately.
        g.setGradientFill ({ c.brighter (0.25f), label.getX(), label.getY(), c.darker (0.45f), label.getX(), art.getBottom(), false });
        g.fillRect (art);
        drawHalftone (g, art, c.darker (0.9f).withAlpha (0.45f));

        // Retro stripes down the left edge.
        const juce::Colour stripes[] = { Colours::yellow, Colours::amber, Colours::coral, juce::Colour (0xffff5fa2) };

        // Four stripes, each 1.6px wide, at a pitch of 2.5px starting 2px in from the left edge.
        for (int i = 0; i < 4; ++i)
        {
            g.setColour (stripes[i].withAlpha (0.9f));
            g.fillRect (art.getX() + 2.0f + (float) i * 2.5f, art.getY(), 1.6f, art.getHeight());
        }

        // The motif is inset by 8% and 6% of the art, with another 5% trimmed from the left so
        // that it clears the stripes.
        drawMotif (g, art.reduced (art.getWidth() * 0.08f, art.getHeight() * 0.06f).withTrimmedLeft (art.getWidth() * 0.05f), kind.motif, c);

        // The code is "ZMC-" plus the index padded to two digits, so index 3 reads ZMC-03. Its
        // font size is at least 6.
        if (showCode)
            drawText (g, juce::String ("ZMC-") + juce::String (index).paddedLeft ('0', 2),
                      art.reduced (3.0f, 2.0f), mono (juce::jmax (6.0f, label.getHeight() * 0.09f)), inkFor (c).withAlpha (0.8f),
                      juce::Justification::topRight);

        // The band runs from the bottom of the art to the bottom of the label, and a 1.5px rule in
        // the kind's colour marks its top edge.
        const auto bandArea = label.withTop (art.getBottom());
        g.setColour (juce::Colour (0xff111015));
        g.fillRect (bandArea);
        g.setColour (c);
        g.fillRect (bandArea.withHeight (1.5f));
        drawName (g, kind.displayName, bandArea.reduced (3.0f, 1.0f), nameHeight, Colours::textBright, twoLineName);

        // A faint highlight along the top edge, inset 2px at each end.
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawLine (label.getX() + 2.0f, label.getY() + 0.8f, label.getRight() - 2.0f, label.getY() + 0.8f, 1.0f);
    }
}

// The table is a function-local static, built on the first call and returned by reference on every
// call after that. An entry's position is its index: it sets the printed code and the speckle
// seed. Its imageId forms the file names.
const std::vector<CartKind>& cartKinds()
{
    static const std::vector<CartKind> kinds {
        { "placeholder",        "EMPTY",               0xff6d6b78, motifEmpty },
        { "erectiledistortion", "ERECTILE DISTORTION", 0xffe0408a, motifSineFold },
        { "discharge",          "DISCHARGE",           0xfff5c20a, motifBolt },
        { "poopeater",          "POOP EATER",          0xffa07c3a, motifJitter },
        { "doomcannon",         "DOOM CANNON",         0xffcf3a2c, motifCannon },
        { "supervoid",          "SUPERVOID",           0xff7a4fe0, motifVoid },
        { "b4df00d",            "B4DF00D",             0xff5ccf3a, motifBits },
        { "ballpeenhammer",     "BALL PEEN HAMMER",    0xff4f86c6, motifHammer },
        { "temporalreflux",     "TEMPORAL REFLUX",     0xff2cc6e0, motifSpiral },
        { "leviathan",          "LEVIATHAN",           0xff1f9c8a, motifWaves },
        { "beamsupply",         "BEAM SUPPLY",         0xffff7a1c, motifBeams },
        { "themindknife",       "THE MIND KNIFE",      0xffb7a2f5, motifKnife },
        { "tohuntaman",         "TO HUNT A MAN",       0xff9ba24a, motifCrosshair },
        { "themonkeyspaw",      "THE MONKEYS PAW",     0xffd9a521, motifPaw },
    };
    return kinds;
}

// The index comes from pointer arithmetic, so kind must refer to an element of cartKinds(); a copy
// would give a meaningless index. The body is inset from area by 3px at the sides, 2px top and
// bottom, and 2px more at the bottom.
void drawCartridge (juce::Graphics& g, juce::Rectangle<float> area, const CartKind& kind)
{
    const auto& kinds = cartKinds();
    const auto index = (int) (&kind - kinds.data());
    const auto body = area.reduced (3.0f, 2.0f).withTrimmedBottom (2.0f);
    const auto w = body.getWidth(), h = body.getHeight();

    juce::Path shape;
    // Two overlapping shapes give the shell rounded top corners of radius 10 and bottom corners of
    // radius 4; the second shape starts 10px down so it doesn't cover the top corners.
    shape.addRoundedRectangle (body.getX(), body.getY(), w, h, 10.0f, 10.0f, true, true, false, false);
    shape.addRoundedRectangle (body.getX(), body.getY() + 10.0f, w, h - 10.0f, 4.0f, 4.0f, false, false, true, true);

    // Drop shadow.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The same shape shifted down 2px is painted before the body, so only its lower edge shows.
    g.fillPath (shape, juce::AffineTransform::translation (0.0f, 2.0f));

    g.setGradientFill ({ juce::Colour (0xff3f3e49), body.getX(), body.getY(), juce::Colour (0xff1d1c23), body.getX(), body.getBottom(), false });
    g.fillPath (shape);

    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (shape);
        // About one speck per 12 square pixels, with the seed varied by kind index. For a 237x121
        // area the body is 231x115, which gives 2213 specks.
        drawSpeckle (g, body.toNearestInt(), juce::Colours::white.withAlpha (0.05f), (int) (w * h / 12.0f), (juce::uint32) (index * 7919 + 11));

        // Grip ridges on both shoulders.
        for (int i = 0; i < 5; ++i)
        {
            // Five ridges starting at 16% of the height and spaced 7.5% apart. Each one is drawn
            // on both shoulders as a dark line with a faint light line beneath it.
            const auto y = body.getY() + h * 0.16f + (float) i * h * 0.075f;
            for (auto x : { body.getX() + w * 0.025f, body.getRight() - w * 0.075f })
            {
                g.setColour (juce::Colours::black.withAlpha (0.55f));
                g.fillRect (x, y, w * 0.05f, 1.2f);
                g.setColour (juce::Colours::white.withAlpha (0.08f));
                g.fillRect (x, y + 1.2f, w * 0.05f, 0.8f);
            }
        }
    }

    // The top highlight and the outline are drawn after the clip scope has closed, so the outline
    // stroke is not cut in half by the clip.
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.drawLine (body.getX() + 10.0f, body.getY() + 0.8f, body.getRight() - 10.0f, body.getY() + 0.8f, 1.0f);
    g.setColour (Colours::ink);
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    // Connector edge with its contacts.
    const auto edge = juce::Rectangle<float> (body.getX() + w * 0.14f, body.getBottom() - h * 0.11f, w * 0.72f, h * 0.11f - 1.0f);
    drawRecess (g, edge, 2.0f, juce::Colour (0xff0b0a0e));
    // One pin per 5px of connector width. A 166px edge gives 33 pins spaced (166 − 6) / 33 ≈
    // 4.85px apart, starting 3px in.
    const int pins = (int) (edge.getWidth() / 5.0f);

    for (int i = 0; i < pins; ++i)
    {
        const auto x = edge.getX() + 3.0f + (float) i * (edge.getWidth() - 6.0f) / (float) pins;
        g.setGradientFill ({ juce::Colour (0xffe6c36a), x, edge.getY(), juce::Colour (0xff7d5f1e), x, edge.getBottom(), false });
        g.fillRect (x, edge.getY() + 2.0f, 2.2f, edge.getHeight() - 3.0f);
    }

    // The label sits in a shallow recess.
    const auto label = juce::Rectangle<float> (body.getX() + w * 0.11f, body.getY() + h * 0.09f, w * 0.78f, h * 0.72f);
    // The recess is 2px larger than the label on every side, so a dark rim shows around it.
    drawRecess (g, label.expanded (2.0f), 4.0f, juce::Colour (0xff141318));
    // The name height is min(14, 13% of h); for h = 115 that is min(14, 14.95) = 14. The name is
    // on one line and the code is shown.
    drawLabel (g, label, kind, index, juce::jmin (14.0f, h * 0.13f), false, true);

    // Insert arrow embossed on the right shoulder.
    juce::Path arrow;
    // A small downward triangle near the lower right, scaled to 2.2% of the width.
    const auto ax = body.getRight() - w * 0.05f, ay = body.getBottom() - h * 0.2f, as = w * 0.022f;
    arrow.addTriangle (ax - as, ay - as * 0.6f, ax + as, ay - as * 0.6f, ax, ay + as * 0.8f);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.fillPath (arrow);
}

// For each kind this writes eight images: a full cart, a drag image, and then a mini label and a
// mini title for each of the three slots. File names combine the slot number (1–3) with the kind's
// imageId.
void paintCartImages (const ImageWriter& write)
{
    const auto& kinds = cartKinds();

    for (size_t i = 0; i < kinds.size(); ++i)
    {
        const auto& kind = kinds[i];
        const juce::String id (kind.imageId);

        {
            auto image = makeImage (237, 121);
            juce::Graphics g (image);
            drawCartridge (g, image.getBounds().toFloat(), kind);
            write ("cart_" + id + ".png", image);
        }

        {
            // The opaque cart is painted in its own scope so that its Graphics is finished before
            // solid is used as a source. It is then composited as a single image at 0.88 opacity,
            // so overlapping shapes inside it don't add up to a darker or more opaque look.
            auto solid = makeImage (182, 110);
            {
                juce::Graphics g (solid);
                drawCartridge (g, solid.getBounds().toFloat(), kind);
            }
            // A dragged cart is slightly see-through, so the slot under it still shows.
            auto image = makeImage (182, 110);
            juce::Graphics g (image);
            g.setOpacity (0.88f);
            g.drawImageAt (solid, 0, 0);
            write ("cartdrag_" + id + ".png", image);
        }

        for (int slot = 0; slot < 3; ++slot)
        {
            const auto number = juce::String (slot + 1);
            const auto accent = slotColour (slot);

            {
                auto image = makeImage (108, 55);
                juce::Graphics g (image);
                // The mini label reuses drawLabel with a two-line name and no code, inset by half
                // a pixel so the edge lines stay sharp.
                drawLabel (g, image.getBounds().toFloat().reduced (0.5f), kind, (int) i, 9.5f, true, false);

                // Slot tag in the top-left corner of the label.
                const auto tag = juce::Rectangle<float> (3.0f, 3.0f, slot == 2 ? 22.0f : 18.0f, 12.0f);
                g.setColour (Colours::ink.withAlpha (0.85f));
                g.fillRoundedRectangle (tag, 2.5f);
                g.setColour (accent);
                g.drawRoundedRectangle (tag.reduced (0.5f), 2.5f, 1.0f);
                drawText (g, slotNumeral (slot), tag.translated (0.0f, 0.5f), monoBold (10.0f), accent);
                write ("minilabel_cart" + number + "_" + id + ".png", image);
            }

            {
                auto image = makeImage (83, 32);
                juce::Graphics g (image);
                const auto r = image.getBounds().toFloat().reduced (0.5f);
                g.setColour (juce::Colour (0xff0a0d0c));
                g.fillRoundedRectangle (r, 3.0f);

                // Faint 1px scanlines every 2px across the title plate.
                for (auto y = r.getY() + 1.0f; y < r.getBottom(); y += 2.0f)
                {
                    g.setColour (juce::Colours::white.withAlpha (0.025f));
                    g.fillRect (r.getX(), y, r.getWidth(), 1.0f);
                }

                // A brightened kind colour is used for both the accent bar and the name, so they
                // stay readable on the near-black plate.
                const auto c = juce::Colour (kind.colour).brighter (0.35f);
                g.setColour (c.withAlpha (0.8f));
                g.fillRect (r.getX() + 3.0f, r.getY() + 3.0f, 2.0f, r.getHeight() - 6.0f);
                drawName (g, kind.displayName, r.reduced (3.0f, 2.0f).withTrimmedLeft (4.0f), 11.0f, c, true);
                g.setColour (accent.withAlpha (0.5f));
                g.drawRoundedRectangle (r, 3.0f, 1.0f);
                write ("minititle_cart" + number + "_" + id + ".png", image);
            }
        }
    }
}

// Each mask from 1 to 7 is a non-empty set of the three slots, and names[mask − 1] lists the slots
// it contains. For example, mask 5 has bits 0 and 2 set and produces "c1_c3_listselection.png".
void paintPickerMarks (const ImageWriter& write)
{
    const char* names[] = { "c1", "c2", "c1_c2", "c3", "c1_c3", "c2_c3", "c1_c2_c3" };

    for (int mask = 1; mask <= 7; ++mask)
    {
        auto image = makeImage (262, 64);
        juce::Graphics g (image);

        for (int slot = 0; slot < 3; ++slot)
        {
            if ((mask & (1 << slot)) == 0)
                continue;

            const auto c = slotColour (slot);
            // Each slot present in the mask gets its own row, 21px apart, so a slot sits at the
            // same height in every combination.
            const auto tag = juce::Rectangle<float> (3.0f, 2.0f + (float) slot * 21.0f, 19.0f, 18.0f);
            drawGlow (g, tag, 3.0f, c, 2.0f);
            g.setGradientFill ({ c.brighter (0.3f), tag.getX(), tag.getY(), c.darker (0.3f), tag.getX(), tag.getBottom(), false });
            g.fillRoundedRectangle (tag, 3.0f);
            // The third slot's numeral uses a smaller font, 9 instead of 11.
            drawText (g, slotNumeral (slot), tag.translated (0.0f, 0.5f), monoBold (slot == 2 ? 9.0f : 11.0f), Colours::ink);

            // A lit rail beside the cart body for the slot.
            g.setColour (c.withAlpha (0.85f));
            g.fillRect (juce::Rectangle<float> (24.0f, tag.getY(), 3.0f, tag.getHeight()));
        }

        write (juce::String (names[mask - 1]) + "_listselection.png", image);
    }

    // The hover image: a glowing yellow rail on the left edge, plus two yellow gradients that fade
    // out over 7px, one inward from x = 25 and one leftward from the right edge at x = 262.
    auto image = makeImage (262, 64);
    juce::Graphics g (image);
    const auto rail = juce::Rectangle<float> (0.0f, 0.0f, 2.5f, 64.0f);
    drawGlow (g, rail, 1.0f, Colours::yellow, 2.0f);
    g.setColour (Colours::yellow);
    g.fillRect (rail);
    g.setGradientFill ({ Colours::yellow.withAlpha (0.5f), 25.0f, 32.0f, Colours::yellow.withAlpha (0.0f), 32.0f, 32.0f, false });
    g.fillRect (25.0f, 0.0f, 8.0f, 64.0f);
    g.setGradientFill ({ Colours::yellow.withAlpha (0.5f), 262.0f, 32.0f, Colours::yellow.withAlpha (0.0f), 255.0f, 32.0f, false });
    g.fillRect (254.0f, 0.0f, 8.0f, 64.0f);
    write ("cartlist_hover.png", image);
}
}
