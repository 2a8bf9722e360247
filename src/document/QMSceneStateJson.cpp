/*
 * Turns the computed state of a document into JSON text, writing straight through one QMJsonWriter
 * without building a tree first. The entry point at the end reads the playhead, the scene view's
 * camera and lights, and the timeline's tracks, then hands each track to a helper that writes its
 * objects and groups. The helpers share nothing but the writer, and its position is the state they
 * depend on: a key must be followed by its one value, and each begin needs its matching end.
 * Nothing is computed here, so the output shows what the document held when asked.
 */
#include "document/QMSceneStateJson.h"

#include "animation/QMOpenGLObject.h"
#include "document/QMDocument.h"
#include "document/QMJsonWriter.h"

namespace {

void writeVector(QMJsonWriter& json, const char* name, const QMVector& v)
{
    json.key(name);
    json.vector(v.data(), 3);
}

// Flattens the factor to three numbers in the order width, height, depth, so it reads like a
// vector in the output.
void writeFactor(QMJsonWriter& json, const char* name, const QMFactor& f)
{
    const float v[3] = { f.width, f.height, f.depth };
    json.key(name);
    json.vector(v, 3);
}

// Which part of its picture an object shows and how (pan and zoom, transitions).
void writeTextureWindow(QMJsonWriter& json, const QMTextureWindowType& t)
{
    // The field names are lost in these arrays, so their order is the format: a reader finds the
    // width of the window at index 2, for example.
    const float window[4] = { t.x, t.y, t.width, t.height };
    const float part[4] = { t.partX, t.partY, t.partWidth, t.partHeight };
    const float shift[2] = { t.shiftX, t.shiftY };
    const float wash[4] = { t.washRed, t.washGreen, t.washBlue, t.washAmount };
    json.key("textureWindow");
    json.beginObject();
    json.key("window");
    json.vector(window, 4);
    json.key("part");
    json.vector(part, 4);
    json.key("shift");
    json.vector(shift, 2);
    json.key("wash");
    json.vector(wash, 4);
    json.key("veiled");
    json.value(t.veiled != 0);
    json.endObject();
}

void writeObject(QMJsonWriter& json, const QMOpenGLObject& object)
{
    const QMOpenGLObjectDataType& d = object.objectData();
    json.beginObject();
    json.key("type");
    json.value(int(d.type));
    json.key("hidden");
    json.value(d.hidden != 0);
    json.key("alpha");
    json.value(double(d.alpha));
    writeVector(json, "position", d.position);
    writeVector(json, "localPosition", d.localPosition);
    writeVector(json, "faceto", d.faceto);
    writeVector(json, "up", d.up);
    writeVector(json, "angle", d.angle);
    writeFactor(json, "adjustFactor", d.adjustFactor);
    writeFactor(json, "userFactor", d.userFactor);
    writeVector(json, "shapeCentre", d.shapeCentre);
    writeVector(json, "shapeRotation", d.shapeRotation);
    json.key("seizeLayer");
    json.value(int(d.seizeLayer));
    json.key("transitionType");
    json.value(int(d.transitionType));
    json.key("transitionProgress");
    json.value(double(d.transitionProgress));
    json.key("movieTime");
    json.value(int(d.textureData.movieTime));
    writeTextureWindow(json, d.textureWindow);
    json.key("corners");
    json.beginArray();
    // Entry 0 is b1 and entry 3 is b4; a reader can tell the corners apart only by this order.
    for (const QMVector* corner : { &d.b1, &d.b2, &d.b3, &d.b4 })
        json.vector(corner->data(), 3);
    json.endArray();
    json.endObject();
}

void writeTrack(QMJsonWriter& json, const QMLeftTimeLineView& tracks, int track)
{
    json.beginObject();
    json.key("index");
    json.value(track);
    json.key("title");
    json.value(tracks.titleForTrack(track, 0));
    json.key("visible");
    json.value(tracks.trackIsVisible(track));
    json.key("objects");
    json.beginArray();
    for (const QMOpenGLObject* object : tracks.openGLObjectsOfTrack(track))
        writeObject(json, *object);
    json.endArray();
    json.key("groups");
    json.beginArray();
    QMTrackTimedData data {};
    // The answer must be checked: zeroed data has fromObject 0, which passes the test below and
    // would yield groups the track does not have.
    if (tracks.getTrackTimedData(data, track)) {
        for (int k = 0; k < QMMaxContainerGroups; ++k) {
            // A negative fromObject marks an unused slot. Slots are skipped, not written empty, so
            // positions in the array are not slot numbers: with fromObject 0, -1, 3 the second
            // entry written is slot 2.
            if (data.fromObject[k] < 0)
                continue;
            json.beginObject();
            writeVector(json, "centre", data.centre[k]);
            writeVector(json, "rotation", data.rotation[k]);
            json.key("fromObject");
            json.value(int(data.fromObject[k]));
            json.key("toObject");
            json.value(int(data.toObject[k]));
            json.endObject();
        }
    }
    json.endArray();
    json.endObject();
}

} // namespace

QByteArray qmSceneStateJson(QMDocument& document, int framesPerSecond)
{
    const QMTimeLineController& timeline = document.timeLineController();
    const QMSceneState scene = document.openGLView().sceneState();

    QMJsonWriter json;
    json.beginObject();
    json.key("frame");
    json.value(timeline.playhead());
    json.key("framesPerSecond");
    json.value(framesPerSecond);

    const QMCameraType camera = scene.camera;
    json.key("camera");
    json.beginObject();
    writeVector(json, "position", { camera.x, camera.y, camera.z });
    writeVector(json, "angle", { camera.ax, camera.ay, camera.az });
    json.key("fovy");
    json.value(double(camera.fovy));
    json.endObject();

    json.key("lights");
    json.beginArray();
    // Lights are numbered from 1, while the array starts at 0: light 1 becomes entry 0 and light 4
    // entry 3.
    for (int index = 1; index <= 4; ++index) {
        const QMLightType& light = scene.light(index);
        json.beginObject();
        json.key("enabled");
        json.value(light.enabled != 0);
        writeVector(json, "position", { light.x, light.y, light.z });
        writeVector(json, "color", { light.red, light.green, light.blue });
        json.endObject();
    }
    json.endArray();

    json.key("tracks");
    json.beginArray();
    const QMLeftTimeLineView& tracks = *timeline.leftTimeLineView();
    for (int track = 0; track < tracks.numTracks(); ++track)
        writeTrack(json, tracks, track);
    json.endArray();
    json.endObject();
    return json.text();
}
