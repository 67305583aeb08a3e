#pragma once

// Makes the pictures compiled into the canvas library (":/CMervik/Resource/")
// available; safe to call more than once.
void InitCanvasResources();
