#pragma once
// A globe with an orbiting camera: azimuth, elevation, field of view and look-at point glide
// on accelerated transforms; dragging turns the globe, a right click turns the clicked place
// to the viewer; points convert to and from longitude, latitude and elevation (thousandths
// of a world unit from the body's centre). Angles in the interface are degrees, durations
// milliseconds (0: at once). Subclasses fill the body records.
//
// Longitude runs in the world x-y plane from +x towards +y, latitude from that plane towards
// +z.

#include "gui/Animated3dScene.h"
#include "gui/Transforms.h"

#include <array>

class PlanetScene : public Animated3dScene {
public:
    struct Body {
        gfx::D3DXVECTOR3 centre{0, 0, 0};
        IMesh3d* mesh = nullptr;
        float fovDivisor = 0.0f;
        float focusOffsetScale = 0.0f;
        float pickRadius = 0.0f;
    };
    struct LatLongElev {
        float longitude = 0, latitude = 0, elevation = 0;
    };
    using SceneCallback = void (*)(void*, PlanetScene*);

    PlanetScene();
    ~PlanetScene() override;

    void RotateTo(float azimuth, float elevation, float duration);
    virtual void SetZoom(float zoom, float duration, int body);
    void MoveTargetTo(float x, float y, float z, float duration);
    LatLongElev PointToLatLongElev(int body, const gfx::D3DXVECTOR3& point) const;
    gfx::D3DXVECTOR3 LatLongElevToPoint(int body, float longitude, float latitude, float elevation) const;
    // (azimuth, elevation) in degrees.
    void GetCameraAngles(float* azimuth, float* elevation) const;
    // The ray through a screen pixel against the current body's pick sphere; the point is
    // relative to the body's centre, in units of the pick radius.
    bool PickBody(int x, int y, gfx::D3DXVECTOR3* point);
    // Whether a press or the pointer at the pixel is the globe's (interactive, on the body).
    virtual bool TakesPressAt(int x, int y);

    // The thin calls the server browser's globe uses.
    // Turns (latitude, longitude) to face the viewer: RotateTo(longitude, latitude).
    void FaceLatLong(float latitude, float longitude, float duration) { RotateTo(longitude, latitude, duration); }
    float CameraDistance() const { return camera.EyeDistance(); }

    Primitive* HitTest(int x, int y) override;
    std::string GetCursorName() override;
    Primitive* OnLeftButton(int x, int y, int phase) override;
    Primitive* OnRightButton(int x, int y, int phase) override;
    void Update() override;

    std::array<Body, 5> bodies{};
    AcceleratedTransform azimuthAnim, elevationAnim, fovAnim;
    Vect3AcceleratedTransform lookAtAnim;
    SceneCallback onCameraMoved = nullptr;
    SceneCallback onCameraStopped = nullptr;
    gfx::D3DXVECTOR3 grabPoint{0, 0, 0};
    bool dragging = false, regrab = false;
    int lastMouseX = 0, lastMouseY = 0;
    int dragAzimuth = 0, dragElevation = 0;
    bool hovering = true;
    bool autoRotate = false;
    bool interactive = true;
    float zoomDivisor = 1.0f;
    int currentBody = 0;
    bool cameraAnimating = false;

protected:
    const Body& BodyAt(int index) const;
    // Brings an azimuth into [-180, 180] (any float, at once).
    static float WrapDegrees(float degrees);

private:
    gfx::Ref<gfx::D3DXMesh> pickSphere_;
};
