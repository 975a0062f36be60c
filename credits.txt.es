Gloam Manor, te lo trae 3QX Solutions.
Diseño del juego, programación y sonido: el equipo de 3QX Solutions.
La voz es la de tu propio sintetizador, a través de speech-dispatcher.
Hecho con Allegro, OpenAL Soft, FFmpeg, LuaJIT, dkjson, LuaSocket y LuaFileSystem.
¡Gracias por jugar, y feliz Halloween!
